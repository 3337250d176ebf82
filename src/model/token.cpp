#include "model/token.h"

#include "core/reset.h"

namespace rsf {
TokenizerState tokState;

namespace {
// The list itself is given back by the tokenizer's reset, which runs first.
void resetTokens() { tokState = TokenizerState{}; }
const bool tokensReset = registerReset(Layer::Model, resetTokens);
}  // namespace
}  // namespace rsf
