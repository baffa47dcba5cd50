// The host's calls into FreeImage's format plug-ins pass one gate. libfreeimage tears its list of
// format plug-ins down in its own shared-object destructor at exit, while other threads of the
// host may still be loading or saving. The plug-in's exit handler, registered as the plug-in loads
// (after libfreeimage's constructors ran, so that it runs before that destructor), closes the gate
// and waits for the calls in flight to end; a call the closed gate turns away fails.
#pragma once

namespace vximgplug {

// Passing the gate for the life of the object, when it is open.
class FreeImageInHost {
 public:
  FreeImageInHost();
  ~FreeImageInHost();
  FreeImageInHost(const FreeImageInHost&) = delete;
  FreeImageInHost& operator=(const FreeImageInHost&) = delete;
  explicit operator bool() const { return passed_; }

 private:
  bool passed_;
};

}  // namespace vximgplug
