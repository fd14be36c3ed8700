/*
 * Hands the arguments to AfxWinMain, whose result becomes the exit status.
 */
#include "framework/afxwin.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
