/* The call library's one entry point, as the program imports it. Routines
 * run in place on the caller's fields and keep no state; all storage stays
 * with the caller. Plain C so any caller can bind it by name. */
#ifndef RSF_CALLIB_RSFCALL_H
#define RSF_CALLIB_RSFCALL_H

#ifdef __cplusplus
#define RSF_CALL_NOEXCEPT noexcept
extern "C" {
#else
#define RSF_CALL_NOEXCEPT
#endif

/* Runs the routine `name` (compared exactly, case included: "DUPSTR",
 * "DUP2", "BR14", "CALLTEST") on args, an array of byte pointers ended by a
 * null pointer: args[0] is the source, every further one a target.
 *   DUPSTR   copies the source text without its NUL over each target; 247.
 *   DUP2     copies the first 2 source bytes over each target; 0.
 *   BR14     the same as DUP2.
 *   CALLTEST stores the first source byte in each target; 0.
 * With no source (args[0] null, or args null) nothing changes and the
 * result is 0. Any other name changes nothing and returns -1. Targets must
 * be long enough for what is copied; the routines cannot know their length. */
__attribute__((visibility("default"))) int rsfcall(const char* name,
                                                   unsigned char** args) RSF_CALL_NOEXCEPT;

#ifdef __cplusplus
}
#endif
#endif
