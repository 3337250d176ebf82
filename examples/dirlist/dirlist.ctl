* The files of the folder "files", largest first. A directory file gives one
* record per entry: date and time of last write in positions 1-19, the
* attributes in 25-28, the name in 30-37, "." and the extension in 38-41,
* the size in 43-57 and the full path name from position 60. The listing
* shows the whole records; sizes.txt gets name, extension and size only.
READ files\* DIR SORT S
PRINT
WRITE sizes.txt EOL LF FROM P 30 LEN 28
