// Scene loading, unloading, events, the persistent scene and "Boot", and object searches over scenes.
#include <algorithm>

#include "Platform/Core/Handle.h"
#include "tests/Platform/Core/CoreFixture.h"

using namespace Engine;
using CoreTest::Events;
using CoreTest::Probe;
using SceneManagement::LoadSceneMode;
using SceneManagement::Scene;
using SceneManagement::SceneManager;

namespace {

// Checks how scenes are loaded, unloaded and searched, and what survives a change of scene. The
// set-up registers builders that each create one root object with a probe, and its scene hooks
// write into the same log as the probes, so one list shows how scene events and component
// callbacks interleave. A load is just a request until the end of a frame, which is why Load()
// pairs it with one. CreateScene and UnloadScene act inside the call.
class SceneTest : public CoreTest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    for (const char* name : {"Menu", "Game", "Overlay"}) {
      std::string n = name;
      // The builder runs long after this loop has ended, so it captures its own copy of the name.
      SceneManager::RegisterScene(n, [n](Scene& s) {
        Events().push_back("build:" + s.name());
        GameObject::Create(n + "Root").AddComponent<Probe>(n);
      });
    }
    SceneManager::AddSceneLoaded([](Scene s, LoadSceneMode m) {
      Events().push_back("loaded:" + s.name() + (m == LoadSceneMode::Single ? "/single" : "/additive"));
    });
    // The hook runs once the scene is gone, yet its name can still be read.
    SceneManager::AddSceneUnloaded([](Scene s) { Events().push_back("unloaded:" + s.name()); });
    SceneManager::AddActiveSceneChanged(
        [](Scene a, Scene b) { Events().push_back("active:" + a.name() + "->" + b.name()); });
  }
  void Load(const std::string& name, LoadSceneMode mode) {
    // Objects of scenes loaded earlier run their callbacks in this frame too, so tests that
    // compare exact lists empty the log afterwards. The new scene's probes wake here but get their
    // Start in the next frame.
    SceneManager::LoadScene(name, mode);
    loop.RunFrame(0.01);
  }
};

TEST_F(SceneTest, SingleLoadReplacesScenesAndKeepsPersistentObjects) {
  Load("Menu", LoadSceneMode::Single);
  GameObject& kept = GameObject::Create("Kept");
  kept.AddComponent<Probe>("K");
  // Moves the object out of Menu, the active scene it was created in, so that the load below does
  // not take it along.
  Object::DontDestroyOnLoad(&kept);
  GameObject& boot = SceneManager::BootRoot();
  // Drops the Awake and OnEnable entries. Both Start calls are still pending and open the list
  // checked below.
  TakeEvents();

  SceneManager::LoadScene("Game");
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu") << "the load waits for the end of the frame";
  loop.RunFrame(0.01);
  // The frame first runs in full for the old scene. Then come teardown, the unload event, the
  // change of active scene, the build, the awakening of the new objects and last the loaded event.
  // K has no OnDisable or OnDestroy because it was kept.
  EXPECT_EQ(TakeEvents(),
            (std::vector<std::string>{"Menu.Start", "K.Start", "Menu.Update", "K.Update", "Menu.LateUpdate",
                                      "K.LateUpdate", "Menu.OnDisable",
                                      "Menu.OnDestroy", "unloaded:Menu", "active:Menu->Game", "build:Game", "Game.Awake",
                                      "Game.OnEnable", "loaded:Game/single"}));
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(GameObject::Find("MenuRoot"), nullptr);
  EXPECT_EQ(GameObject::Find("Kept"), &kept);
  EXPECT_EQ(&SceneManager::BootRoot(), &boot);
  EXPECT_TRUE(kept.scene().IsPersistent());
  EXPECT_EQ(kept.scene().name(), "DontDestroyOnLoad");
}

// Old objects go while their scene is still the active one; new ones wake up in the new active scene.
TEST_F(SceneTest, SingleLoadSwitchesTheActiveSceneBetweenTeardownAndBuild) {
  // Logs which scene is active at the moment of the callback, something the event list alone
  // cannot show.
  struct Witness : ScriptBehaviour {
    void Awake() override { Events().push_back("awake in " + SceneManager::GetActiveScene().name()); }
    void OnDestroy() override { Events().push_back("destroy in " + SceneManager::GetActiveScene().name()); }
  };
  SceneManager::RegisterScene("A", [](Scene&) { GameObject::Create("a").AddComponent<Witness>(); });
  SceneManager::RegisterScene("B", [](Scene&) { GameObject::Create("b").AddComponent<Witness>(); });
  Load("A", LoadSceneMode::Single);
  TakeEvents();
  SceneManager::LoadSceneAsync("B", LoadSceneMode::Single, "Assets/Demo/B.scene");
  loop.RunFrame(0.01);
  auto events = TakeEvents();
  // Keeps just the witness entries: the text " in " occurs in none of the lines written by the
  // scene hooks.
  events.erase(std::remove_if(events.begin(), events.end(), [](const std::string& e) { return e.find(" in ") == std::string::npos; }),
               events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"destroy in A", "awake in B"}));
  Scene b = SceneManager::GetActiveScene();
  EXPECT_EQ(b.name(), "B");
  EXPECT_EQ(b.path(), "Assets/Demo/B.scene");
  // Loading A unloads B, while the copy held in b lives on and must still answer.
  Load("A", LoadSceneMode::Single);
  EXPECT_EQ(b.path(), "Assets/Demo/B.scene") << "kept after the unload";
  EXPECT_EQ(SceneManager::GetActiveScene().path(), "A") << "a scene loaded by name has its name as path";
}

TEST_F(SceneTest, AdditiveLoadAndUnload) {
  Load("Menu", LoadSceneMode::Single);
  Load("Overlay", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  // Unlike a single load, an additive one leaves the active scene as it was.
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
  Scene overlay = SceneManager::GetSceneByName("Overlay");
  ASSERT_TRUE(overlay.IsValid());
  EXPECT_EQ(SceneManager::GetSceneAt(1), overlay);
  EXPECT_EQ(overlay.rootCount(), 1u);
  TakeEvents();

  auto op = SceneManager::UnloadSceneAsync(overlay);
  ASSERT_NE(op, nullptr);
  EXPECT_FALSE(op->isDone());
  bool completed = false;
  // Added before the frame that carries out the unload, so the callback has yet to fire.
  op->AddCompleted([&](AsyncOperation&) { completed = true; });
  loop.RunFrame(0.01);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(completed);
  auto ev = TakeEvents();
  EXPECT_NE(std::find(ev.begin(), ev.end(), "unloaded:Overlay"), ev.end());
  // The handle turns invalid but can still be asked for its name.
  EXPECT_FALSE(overlay.IsValid());
  EXPECT_EQ(overlay.name(), "Overlay") << "an unloaded scene keeps its name";
  EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(SceneTest, RefusedRequests) {
  Load("Menu", LoadSceneMode::Single);
  // Drops earlier messages so that the count below covers just the refusals.
  logs.clear();
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_FALSE(SceneManager::UnloadScene("Menu")) << "the last loaded scene stays";
  EXPECT_FALSE(SceneManager::UnloadScene(SceneManager::PersistentScene()));
  EXPECT_FALSE(SceneManager::CreateScene("Menu").IsValid()) << "names of loaded scenes are unique for CreateScene";
  EXPECT_FALSE(SceneManager::SetActiveScene(SceneManager::PersistentScene()));
  // Errors and warnings are added up, so the level of a single refusal is left open. Five calls
  // are refused but four messages are expected, so at least one refusal is silent.
  EXPECT_EQ(CountLogs(LogType::Error) + CountLogs(LogType::Warning), 4);
  EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(SceneTest, ActiveSceneAndSyncUnload) {
  Scene a = SceneManager::CreateScene("A");
  Scene b = SceneManager::CreateScene("B");
  EXPECT_EQ(SceneManager::GetActiveScene(), a) << "the first scene becomes active";
  // Naming the scene puts the object into B although A is still the active one.
  GameObject::Create("inB", b);
  EXPECT_TRUE(SceneManager::SetActiveScene(b));
  EXPECT_EQ(GameObject::Create("new").scene(), b) << "new objects go to the active scene";
  TakeEvents();
  EXPECT_TRUE(SceneManager::UnloadScene(b));
  // No frame has run, so the unload took place inside the call. B was the active scene, and A
  // takes over after the unload event.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"unloaded:B", "active:B->A"}));
  EXPECT_EQ(SceneManager::GetActiveScene(), a);
  EXPECT_EQ(GameObject::Find("inB"), nullptr);
}

TEST_F(SceneTest, BuilderObjectsFindEachOtherInAwake) {
  struct Finder : ScriptBehaviour {
    GameObject** out;
    explicit Finder(GameObject** o) : out(o) {}
    // The search can succeed only if Awake is held back until the builder is done: LaterObject
    // does not exist yet when this component is added.
    void Awake() override { *out = GameObject::Find("LaterObject"); }
  };
  GameObject* found = nullptr;
  SceneManager::RegisterScene("Linked", [&](Scene&) {
    GameObject::Create("First").AddComponent<Finder>(&found);
    GameObject::Create("LaterObject");
  });
  Load("Linked", LoadSceneMode::Single);
  // Stops the test here on null, as the next line reads through the pointer.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name(), "LaterObject");
}

TEST_F(SceneTest, BootRootAndDontDestroyOnLoad) {
  GameObject& boot = SceneManager::BootRoot();
  EXPECT_EQ(boot.name(), "Boot");
  EXPECT_TRUE(boot.scene().IsPersistent());
  EXPECT_EQ(SceneManager::sceneCount(), 0) << "the persistent scene is not counted";
  GameObject& manager = GameObject::Create("Manager");
  // The object enters the persistent scene through its new parent, without a call to
  // DontDestroyOnLoad.
  manager.transform()->SetParent(boot.transform());
  EXPECT_TRUE(manager.scene().IsPersistent()) << "a child follows its parent's scene";

  logs.clear();
  // The refusal costs nothing: the object stays below Boot, as the path search after two single
  // loads confirms.
  Object::DontDestroyOnLoad(&manager);  // not a root
  EXPECT_EQ(CountLogs(LogType::Warning), 1);

  Load("Menu", LoadSceneMode::Single);
  Load("Game", LoadSceneMode::Single);
  EXPECT_EQ(GameObject::Find("Boot/Manager"), &manager);
  EXPECT_EQ(&SceneManager::BootRoot(), &boot);
}

TEST_F(SceneTest, FindObjectsOfTypeSeesActiveObjectsOfEveryScene) {
  Load("Menu", LoadSceneMode::Single);
  Load("Overlay", LoadSceneMode::Additive);
  GameObject& hidden = GameObject::Create("hidden");
  hidden.AddComponent<Probe>("H");
  // Created in Menu, the active scene, and switched off after its probe was added. It is the one
  // object that makes the two counts below differ.
  hidden.SetActive(false);
  GameObject& kept = GameObject::Create("kept");
  auto& k = kept.AddComponent<Probe>("K");
  Object::DontDestroyOnLoad(&kept);
  // Menu, Overlay and K make three; passing true adds H.
  EXPECT_EQ(Object::FindObjectsOfType<Probe>().size(), 3u);
  EXPECT_EQ(Object::FindObjectsOfType<Probe>(true).size(), 4u);
  EXPECT_EQ(Object::FindObjectsOfType<Probe>().back(), &k) << "the persistent scene comes last";
  EXPECT_NE(Object::FindObjectOfType<Probe>(), nullptr);
}

}  // namespace

namespace {

TEST_F(SceneTest, ObjectKeptFromABuildingSceneWakesAtOnce) {
  SceneManager::RegisterScene("WithManager", [](Scene&) {
    auto& go = GameObject::Create("Manager");
    go.AddComponent<Probe>("M");
    Events().push_back("before keep");
    // While the builder runs, Awake is held back for its objects. Moving this one to the
    // persistent scene ends that wait, so M.Awake falls inside this call and not after the build.
    Object::DontDestroyOnLoad(&go);
    Events().push_back("after keep");
  });
  Load("WithManager", LoadSceneMode::Single);
  auto ev = TakeEvents();
  // A missing entry yields the size of the log, so if M.Awake were absent the second comparison
  // below would fail.
  auto at = [&](const char* s) { return std::find(ev.begin(), ev.end(), s) - ev.begin(); };
  EXPECT_LT(at("before keep"), at("M.Awake"));
  EXPECT_LT(at("M.Awake"), at("after keep"));
  EXPECT_TRUE(GameObject::Find("Manager")->scene().IsPersistent());
}

}  // namespace
