#pragma once
// The weekly question to the maker's web site about this version.

namespace lrv {

// True when the answer asks the program to close.
bool Check_For_Update();

}  // namespace lrv
