#pragma once

// rename() and unlink() as the C library has them, but for the calls a test asks to fail. Linked
// into a test executable, they stand in for the library's in the whole process; built as a module
// (failingcalls.so), LD_PRELOAD puts them in front of a program, which then reads its plan from
// VORNEX_FAILING_CALLS. Only calls on vornex.prg and the files named after it are counted.
namespace testsupport {

/// The calls to fail, as "CALL#N=ERRNO" entries between spaces: "rename#1=EEXIST unlink#1=EIO"
/// fails the first rename() and the first unlink() of such files from now on. Empty: none.
void PlanFailingCalls(const char* plan);

}  // namespace testsupport
