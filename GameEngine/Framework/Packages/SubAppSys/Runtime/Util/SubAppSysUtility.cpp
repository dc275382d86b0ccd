#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/SubAppSysUtility.h"

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/HostJson.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/OpenProtocol.h"

namespace Lumeko::SubAppSys {

int SubAppSysUtility::GetAge4Umeng() {
  auto [ok, data] = Modules::Native::OpenProtocol::Invoke("util/getAge4Umeng");
  return ok ? static_cast<int>(Modules::Native::HostJson::AsLong(data, INT32_MIN, INT32_MAX).value_or(-1)) : -1;
}

}  // namespace Lumeko::SubAppSys
