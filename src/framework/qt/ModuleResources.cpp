#include "framework/qt/ModuleResources.h"

#include <string_view>

#include "res/ResourceData.h"

namespace afx {

const ResourceModule& ThisModule() {
  static const ResourceModule module(
      std::string_view(reinterpret_cast<const char*>(afxResourceData), afxResourceDataSize));
  return module;
}

}  // namespace afx
