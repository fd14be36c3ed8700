// Identifiers of vornex.rc, shared by the resource script and the application's code.
#pragma once

#define IDD_VORNEX_DIALOG 102
#define IDR_MAINFRAME 128

// Messages about generating the program file; %1, %2 are filled in as FormatMessage does.
#define IDS_FAILED_READ_DIRECTORY 201
#define IDS_FAILED_UNSAFE_DIRECTORY 202
#define IDS_FAILED_WRITE 203
#define IDS_FAILED_LIST 204
#define IDS_FAILED_REPLACE 205
#define IDS_LEFT_OUT 206
#define IDS_LEFT_OUT_ENTRY 207
#define IDS_DOUBLE_QUOTE 208
#define IDS_CONTROL_CHARACTER 209
#define IDS_LEFT_OUT_MORE 210
#define IDS_FAILED_CREATE 211
#define IDS_NOT_IN_CODE_PAGE 216
#define IDS_FAILED_PERMISSIONS 217
#define IDS_FILE_IN_USE 218
#define IDS_IDEAS_REJECTS 219
#define IDS_IDEAS_REJECTS_ALSO 220
#define IDS_IDEAS_REJECTS_FOLDER 221
#define IDS_FAILED_ATTRIBUTES 222
#define IDS_FAILED_RESTORE 223
#define IDS_ASIDE_LEFT 224
#define IDS_FOLDER_NOT_WRITABLE 225
#define IDS_PROGRAM_FILE_FILTER 226
#define IDS_SAVED_ELSEWHERE 227
// A walk the process's limit of open files stopped: its remedy on Linux, and on Windows.
#define IDS_TOO_FEW_OPEN_FILES 266
#define IDS_TOO_FEW_OPEN_FILES_WINDOWS 267
// Drawings found and none of them written: how many names and folders, in words.
#define IDS_NOTHING_WRITABLE 268
#define IDS_COUNT_NAMES 269
#define IDS_COUNT_FOLDERS 270
#define IDS_COUNT_NAMES_AND_FOLDERS 271
// A tree's summary where folders were left out: unread, or for their names.
#define IDS_TREE_WRITTEN_MISSING 272
#define IDS_TREE_NO_DRAWINGS_MISSING 273
#define IDS_FOLDERS_UNREAD 274
#define IDS_FOLDERS_LEFT_OUT 275
#define IDS_TREE_UNREADABLE 276
// Saving elsewhere: an old file in the way, and a place chosen that failed.
#define IDS_OLD_FILE_NOT_REPLACEABLE 263
#define IDS_CHOSEN_FOLDER_REFUSED 264
#define IDS_CHOSEN_FILE_REFUSED 265
// A whole tree.
#define IDS_TREE_WRITTEN 228
#define IDS_TREE_NO_DRAWINGS 229
#define IDS_LEFT_OUT_FOLDER_ENTRY 230
#define IDS_TREE_LEFT_OUT 231
#define IDS_TREE_UNREAD 232
#define IDS_UNREAD_ENTRY 233
#define IDS_UNREAD_IN_PART 234
#define IDS_TREE_MET_TWICE 235
#define IDS_TREE_SAME_NAMES 236
#define IDS_SAME_NAME_ENTRY 237
#define IDS_PROGRESS 238
#define IDS_PROGRESS_CANCEL 239
// The same name more than once in one folder.
#define IDS_SAME_NAME_ONE_FOLDER 260
#define IDS_SAME_NAMES 261
#define IDS_SAME_NAMES_ALSO 262
// Where the program file may not go.
#define IDS_OUTPUT_IS_DRAWING 250
#define IDS_OUTPUT_NOT_A_FILE 251
#define IDS_OUTPUT_LINK_NOT_A_FILE 252
#define IDS_KIND_CHARACTER_DEVICE 253
#define IDS_KIND_BLOCK_DEVICE 254
#define IDS_KIND_FIFO 255
#define IDS_KIND_SOCKET 256
#define IDS_KIND_DEVICE 257
#define IDS_KIND_PIPE 258
#define IDS_KIND_STREAM 259

// Starting in a folder.
#define IDS_CHOOSE_FOLDER 212
#define IDS_FAILED_OPEN_FOLDER 213
#define IDS_USAGE 214
#define IDS_NOT_A_LOCAL_FOLDER 215
