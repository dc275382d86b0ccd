// Lets scene documents of sub-apps hold scripted components:
//   {"type":"Lumeko.Framework.XLuas.LuaBehaviour","script":"App.Bee"}
// makes a LuaBehaviour that requires the module "App.Bee" when the object wakes.
#pragma once

namespace Lumeko::Framework::App {

class ScriptedSceneComponents {
 public:
  static constexpr const char* TypeName = "Lumeko.Framework.XLuas.LuaBehaviour";
  // Once per process; later calls replace the same factory.
  static void Register();
};

}  // namespace Lumeko::Framework::App
