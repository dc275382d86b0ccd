// Kinds of the host's verification dialog; callers send the integer as text in `kind`.
#pragma once

namespace Lumeko::Modules::Native {

enum class VerifyType { ParentVerify = 1, ParentCenterVerify = 2, WifiVerify = 3, KidVerify = 4, WelcomeRe = 5, WifiVerifyNoSound = 6 };

}  // namespace Lumeko::Modules::Native
