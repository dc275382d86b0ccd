/*
 * Loads its scene in Single mode from a button handler, which takes no state from the component.
 */
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/TopTipsTest.h"

#include "Platform/Core/SceneManager.h"

namespace Lumeko::Others {

void TopTipsTest::OnButtonClick() {
  Engine::SceneManagement::SceneManager::LoadScene("TopTipsTest", Engine::SceneManagement::LoadSceneMode::Single);
}

}  // namespace Lumeko::Others
