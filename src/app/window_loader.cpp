#include "app/window_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "runtime/host_error.h"
#include "version.h"

namespace dsa98 {

namespace {

// Where the module may be: beside the program, then at the installed place relative to it.
std::vector<std::filesystem::path> ModulePlaces() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder / DSA98_WINDOW_MODULE, (folder / DSA98_BINARY_TO_MODULES / DSA98_WINDOW_MODULE).lexically_normal()};
}

using Entry = WindowModule* (*)(const char* version, int interface);

}  // namespace

std::string WindowLoader::Load() {
  if (module_) return {};
  if (!DSA98_WINDOW_BUILT) return "this build of dsa98 has no window (it was built without SDL)";
  const std::vector<std::filesystem::path> places = ModulePlaces();
  std::error_code error;
  for (const std::filesystem::path& place : places) {
    if (!std::filesystem::is_regular_file(place, error)) continue;
    // Every symbol resolved now: a module that does not fit the program says so here, not later.
    void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return "the window's module " + place.string() + " cannot be loaded (" + dlerror() + ")";
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, kWindowModuleEntry));
    WindowModule* module = entry ? entry(DSA98_VERSION, kWindowModuleInterface) : nullptr;
    if (!module) return "the window's module " + place.string() + " is of another build of dsa98";
    module_.reset(module);
    return {};
  }
  std::string looked;
  for (const std::filesystem::path& place : places) looked += (looked.empty() ? "" : " and ") + place.parent_path().string();
  return "the window's module " DSA98_WINDOW_MODULE " is missing (looked in " + (looked.empty() ? "no folder" : looked) +
         ")";
}

std::string WindowLoader::OpenDisplay() {
  // Without a display named there is nothing to open, and SDL is not even loaded.
  if (!NamesADisplay()) return "no display";
  if (std::string why = Load(); !why.empty()) return why;
  return module_->OpenDisplay();
}

std::unique_ptr<FrontEnd> WindowLoader::MakeFrontEnd(InputRouter& input, const Clock& clock,
                                                     const WindowSettings& settings) {
  if (std::string why = Load(); !why.empty()) throw HostError(HostErrorKind::Device, "cannot open a window: " + why);
  return module_->MakeFrontEnd(input, clock, settings);
}

}  // namespace dsa98
