// The engine types scripts reach under CS beyond the system's own: which are reachable, and the members
// scripts use on layouts, math, masks, planes, base collections, routines from script tables, built-in
// resources, player preferences and web requests (against a real nginx).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogReader.h"
#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Lua/LuaTable.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Nginx/NginxServer.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

using Engine::Lua::LuaTable;

// A plain behaviour for scripts to start routines on.
class RoutineHost : public Engine::ScriptBehaviour {};

// Checks the engine surface that scripts see by running short Lua chunks and comparing their
// results, mostly as text, with expected values. Tests put engine objects into Lua globals, call
// bound members from chunks, and advance frames where a wait, load or layout needs time. Script
// helpers such as the enumerators come from loaded fixture files and keep their progress in fields
// the tests read back. Globals set by one chunk stay visible to later chunks of the same test.
class EngineTypes : public Lumeko::Testing::SurfaceFixture {
 protected:
  std::string Str(const std::string& expr) { return Eval(expr).As<std::string>(); }
  // The inner pcall matters because indexing through a missing parent raises an error; both that
  // error and a plain nil come back as false.
  bool Reachable(const std::string& path) {
    return Eval("(function() local ok, v = pcall(function() return " + path + " end) return ok and v ~= nil end)()")
        .As<bool>();
  }
  // A component whose routines scripts start.
  Engine::ScriptBehaviour& Runner() {
    // A call creates a new game object, so a test stores the result in a global and reuses it when
    // routines should share one host.
    return Engine::GameObject::Create("Runner").AddComponent<RoutineHost>();
  }
};

TEST_F(EngineTypes, TypesOfTheListAreReachable) {
  // The engine's kinds, the base types and the bridge's entry point; the widgets, video players,
  // particle systems and skinned meshes come with their own modules.
  const char* types[] = {
      "Engine.GameObject", "Engine.Component", "Engine.Behaviour", "Engine.MonoBehaviour", "Engine.Transform",
      "Engine.RectTransform", "Engine.RectTransformUtility", "Engine.Camera", "Engine.Canvas", "Engine.UI.CanvasScaler",
      "Engine.UI.CanvasScaler.ScaleMode", "Engine.UI.CanvasScaler.ScreenMatchMode", "Engine.UI.GraphicRaycaster",
      "Engine.Renderer", "Engine.SpriteRenderer", "Engine.Sprite", "Engine.AnimationClip", "Engine.AnimationCurve",
      "Engine.Keyframe", "Engine.AnimatorStateInfo", "Engine.TextAsset", "Engine.Resources", "Engine.ResourceRequest",
      "Engine.AsyncOperation", "Engine.Networking.WebRequest", "Engine.Networking.DownloadHandlerBuffer", "Engine.Input", "Engine.SceneManagement.SceneManager",
      "Engine.Touch", "Engine.TouchPhase", "Engine.Time", "Engine.Debug", "Engine.PlayerPrefs", "Engine.LayerMask",
      "Engine.Mathf", "Engine.Vector2", "Engine.Vector3", "Engine.Vector4", "Engine.Quaternion", "Engine.Color",
      "Engine.Rect", "Engine.RectOffset", "Engine.Bounds", "Engine.Plane", "Engine.Ray", "Engine.Ray2D",
      "Engine.RaycastHit", "Engine.RaycastHit2D", "Engine.Physics2D", "Engine.RenderMode", "Engine.UI.Image", "Engine.UI.Text", "Engine.UI.GridLayoutGroup",
      "Engine.UI.GridLayoutGroup.Corner", "Engine.UI.GridLayoutGroup.Axis", "Engine.UI.GridLayoutGroup.Constraint",
      "Engine.UI.ContentSizeFitter", "Engine.UI.ContentSizeFitter.FitMode", "Engine.UI.LayoutRebuilder",
      "Engine.WaitForEndOfFrame", "Engine.WaitForFixedUpdate", "Engine.WaitForSeconds", "Engine.Coroutine",
      "Engine.Async.Awaiters", "Engine.Async.RoutineAwaitExtensions", "Engine.Async.WaitForBackgroundThread",
      "System.Object", "System.GC", "System.Collections.Generic[\"List`1[System.Int32]\"]",
      "System.Collections.Generic[\"List`1[System.String]\"]",
      "System.Collections.Generic[\"Dictionary`2[System.String,Engine.GameObject]\"]",
  };
  // The path is pasted into a Lua expression, which is why generic types are written as a
  // bracketed string index instead of a dotted name.
  for (const char* t : types) EXPECT_TRUE(Reachable(std::string("CS.") + t)) << t;
  // Reachable only proves that something is not nil; here the member must also be a plain
  // function.
  EXPECT_TRUE(Eval("type(CS.Engine.Object.Instantiate) == 'function'").As<bool>());
}

TEST_F(EngineTypes, MathMasksPlanesAndRays) {
  struct Case {
    const char* expr;
    const char* want;
  };
  // Results are compared through tostring, so the number kind counts: Round gives "2.0",
  // RoundToInt gives "-2". PingPong(4, 3) turns back at 3 and lands on 2, and DeltaAngle goes from
  // 350 through 360 to 10, which is 20. UI is layer 5 (32) and Water adds 16, giving 48, while the
  // unknown name adds nothing. The plane with distance 2 puts y = 3 at 3 + 2 = 5. Ray2D scales (3,
  // 4) to (0.6, 0.8), so ten units reach y = 8.
  const Case cases[] = {
      {"M.Round(2.5)", "2.0"},  // half to even
      {"M.Round(3.5)", "4.0"},
      {"M.RoundToInt(-2.5)", "-2"},
      {"M.Sign(0)", "1.0"},
      {"M.Clamp(7, 0, 5)", "5.0"},
      {"M.Lerp(0, 10, 1.5)", "10.0"},
      {"M.LerpUnclamped(0, 10, 1.5)", "15.0"},
      {"M.InverseLerp(3, 3, 5)", "0.0"},  // an empty range
      {"M.Repeat(-1, 3)", "2.0"},
      {"M.PingPong(4, 3)", "2.0"},
      {"M.DeltaAngle(350, 10)", "20.0"},
      {"M.Approximately(0.1 + 0.2, 0.3)", "true"},
      {"M.NextPowerOfTwo(33)", "64"},
      {"M.PI > 3.14159 and M.PI < 3.1416", "true"},
      {"CS.Engine.LayerMask.GetMask('UI', 'Water', 'Nope')", "48"},
      {"CS.Engine.LayerMask.NameToLayer('UI')", "5"},
      {"CS.Engine.LayerMask.LayerToName(5)", "UI"},
      {"(function() local m = CS.Engine.LayerMask() m.value = 6 return m.value end)()", "6"},
      {"select(2, CS.Engine.Plane(V3(0, 0, -1), V3(0, 0, 5)):Raycast(CS.Engine.Ray(V3(1, 1, 0), V3(0, 0, 1))))", "5.0"},
      {"CS.Engine.Plane(V3(0, 0, -1), V3(0, 0, 5)):Raycast(CS.Engine.Ray(V3(1, 1, 0), V3(1, 0, 0)))", "false"},  // parallel
      {"CS.Engine.Plane(V3(0, 1, 0), 2):GetDistanceToPoint(V3(0, 3, 0))", "5.0"},
      {"CS.Engine.Ray2D(CS.Engine.Vector2(0, 0), CS.Engine.Vector2(3, 4)):GetPoint(10).y", "8.0"},  // unit direction
  };
  // The cases use the short names M and V3, so these globals must exist before the loop.
  env->DoString("M = CS.Engine.Mathf V3 = CS.Engine.Vector3");
  for (const Case& c : cases) EXPECT_EQ(Str("tostring(" + std::string(c.expr) + ")"), c.want) << c.expr;
}

TEST_F(EngineTypes, BaseCollectionsActAsHostCollections) {
  // Insert at 0 makes the list 9, 5, 1, 3, and Sort leaves 1, 3, 5, 9. The indices are zero-based,
  // unlike those of Lua tables.
  env->DoString(R"(
    G = CS.System.Collections.Generic
    ints = G["List`1[System.Int32]"]()
    ints:Add(5) ints:Add(1) ints:Add(3) ints:Insert(0, 9) ints:Sort()
    texts = G["List`1[System.String]"]()
    texts:Add("a") texts:Add("b") texts:Remove("a")
  )");
  // Four items, the smallest first, 9 at index 3, and 5 found at index 2.
  EXPECT_EQ(Str("string.format('%d %d %d %d', ints.Count, ints[0], ints[3], ints:IndexOf(5))"), "4 1 9 2");
  EXPECT_EQ(Str("string.format('%d %s %s %s', #texts, texts[0], tostring(texts:Contains('a')), tostring(texts:Contains('b')))"),
            "1 b false true");
  env->DoString("ints[1] = 42");
  EXPECT_EQ(Eval("ints[1]").As<int>(), 42);
  // Index 4 is one past the end of a list of 4; reading it raises an error instead of giving nil
  // as a Lua table would.
  EXPECT_NE(ErrorOf("return ints[4]").find("outside the list of 4"), std::string::npos) << ErrorOf("return ints[4]");
  EXPECT_NE(ErrorOf("ints:RemoveAt(-1)").find("index -1"), std::string::npos);

  Engine::GameObject& a = Engine::GameObject::Create("A");
  Engine::GameObject& b = Engine::GameObject::Create("B");
  SetGlobal("a", &a);
  SetGlobal("b", &b);
  env->DoString(R"(
    d = G["Dictionary`2[System.String,Engine.GameObject]"]()
    d:Add("first", a) d["second"] = b
  )");
  EXPECT_EQ(Str("d['first'].name .. d.Count .. tostring(d:ContainsKey('second'))"), "A2true");
  // The out value of TryGetValue arrives as a second result after the success flag; for a missing
  // key it is nil.
  EXPECT_EQ(Str("(function() local ok, go = d:TryGetValue('second') return tostring(ok) .. go.name end)()"), "trueB");
  EXPECT_EQ(Str("(function() local ok, go = d:TryGetValue('third') return tostring(ok) .. tostring(go) end)()"), "falsenil");
  // Add refuses an existing key, whereas the index assignment used for "second" above goes
  // through.
  EXPECT_NE(ErrorOf("d:Add('first', b)").find("already been added"), std::string::npos);
  EXPECT_NE(ErrorOf("return d['third']").find("was not present"), std::string::npos);
  // Destroys the object at once, without waiting for a frame. The entry itself stays: the value
  // reads as nil, yet the key is still listed below.
  Engine::Object::DestroyImmediate(&b);
  EXPECT_TRUE(Eval("d['second'] == nil").As<bool>()) << "a destroyed object reads as null";
  EXPECT_EQ(Str("table.concat({d.Keys[0], d.Keys[1]}, ',')"), "first,second");

  // The root object type, and the collector: a table only a finalizer watches is gone after Collect.
  EXPECT_TRUE(Eval("CS.System.Object.ReferenceEquals(d, d) and not CS.System.Object.ReferenceEquals(d, ints)").As<bool>());
  EXPECT_EQ(Str("tostring(CS.System.Object())"), "System.Object");
  // The table is unreachable as soon as the statement ends. Its metatable must already hold __gc
  // when it is set, since Lua marks an object for finalization at that moment.
  env->DoString("collected = false setmetatable({}, {__gc = function() collected = true end}) CS.System.GC.Collect()");
  EXPECT_TRUE(Eval("collected").As<bool>());
  EXPECT_GT(Eval("CS.System.GC.GetTotalMemory(false)").As<double>(), 0);
}

// The counter waits half a second between steps. Twenty frames fall short of that and forty pass
// it, so the step count shows that the wait follows frame time.
TEST_F(EngineTypes, ScriptTablesRunAsRoutines) {
  SetGlobal("E", Load("enumerators")[0]);
  SetGlobal("runner", &Runner());
  env->DoString("routine = runner:StartCoroutine(E.counter(3, 0.5))");
  EXPECT_EQ(Eval("E.steps").As<int>(), 1) << "runs at once until its first wait";
  Frames(20);
  EXPECT_EQ(Eval("E.steps").As<int>(), 1);
  Frames(20);
  EXPECT_EQ(Eval("E.steps").As<int>(), 2);
  env->DoString("runner:StopCoroutine(routine)");
  // Far more frames than another step would need, so an unchanged count means the routine really
  // stopped.
  Frames(120);
  EXPECT_EQ(Eval("E.steps").As<int>(), 2) << "stopped";

  env->DoString("runner:StartCoroutine(E.counter(2, 0))");
  Frames(5);
  EXPECT_EQ(Eval("E.steps").As<int>(), 2);
  EXPECT_NE(ErrorOf("runner:StartCoroutine(42)").find("StartCoroutine"), std::string::npos) << "not a table";
}

// Starts four kinds of wait in one chunk and checks when they finish: a timed one, a background
// thread, the next frame, and a script routine wrapped as a task.
TEST_F(EngineTypes, AsyncUtilityWaitsAreTasksRoutinesYield) {
  SetGlobal("E", Load("enumerators")[0]);
  SetGlobal("runner", &Runner());
  Frames(1);  // the main loop's clock starts again with this test's first frame
  env->DoString(R"(
    A = CS.Engine.Async
    runner:StartCoroutine(E.waitFor(A.Awaiters.Seconds(0.5), function(t) return tostring(t.IsDone) end))
    background = A.WaitForBackgroundThread.Start()
    nextFrame = A.Awaiters.NextFrame()
    whole = A.RoutineAwaitExtensions.AsTask(runner, E.counter(2, 0))
  )");
  // Read before a frame has run, so the task may not complete in the call that created it.
  EXPECT_FALSE(Eval("nextFrame.IsDone").As<bool>());
  Frames(2);
  EXPECT_TRUE(Eval("nextFrame.IsDone").As<bool>());
  EXPECT_TRUE(Eval("E.seen == nil").As<bool>()) << "half a second has not passed";
  // The background wait depends on a real thread, so frames alone are not enough: the short sleep
  // gives it real time. The limit of 200 rounds turns a stuck thread into a failed expectation.
  for (int i = 0; i < 200 && !Eval("background.IsDone").As<bool>(); ++i) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(Eval("background.IsCompletedSuccessfully").As<bool>());
  // Enough frame time for the half-second wait to end, after which the callback's text shows up in
  // E.seen.
  Frames(40);
  EXPECT_EQ(Str("E.seen"), "true");
  EXPECT_TRUE(Eval("whole.IsDone and whole.Result == true").As<bool>()) << "the script routine ran to its end";
}

TEST_F(EngineTypes, BuiltinResourcesLoadNowOrInTheNextFrame) {
  std::map<std::string, std::string> files = {
      {"Kv2App/Resources/Texts/hello.txt", "hello"},
      {"Kv2App/Resources/Data/table.json", "{\"a\":1}"},
      {"Kv2App/Resources/Pics/bee.png",
       Lumeko::Tests::ReadFileText(Lumeko::Tests::SourcePath(
           "Demo/package/assets/Kv2App/DemoGarden/anim.bundle/Assets/DemoGarden/anim/bee_up.png"))},
      {"Kv2App/Resources/Pics/broken.png", "not a png"},
      {"Kv2App/Resources/Prefabs/Box.prefab", R"({"name":"Box","objects":[{"name":"Box","children":[{"name":"Lid"}]}]})"},
  };
  // Prefabs are JSON scene documents, so the Box case needs this reader as well as the file reader
  // below.
  Engine::Assets::SceneDocument::SetReader(&Lumeko::Modules::Addressable::CatalogReader::ReadDocument);
  // Serves files from the local map instead of the disk, with nullopt standing for a missing file.
  // The lambda holds the map by reference, so the reader must be removed before this test returns.
  Engine::Assets::BuiltinResources::SetFileReader([&](const std::string& p) -> std::optional<std::string> {
    auto it = files.find(p);
    return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
  });
  env->DoString("R = CS.Engine.Resources");
  struct Case {
    const char* expr;
    const char* want;
  };
  // Scripts name a resource without its extension, and the requested type decides which file fits:
  // 'Texts/hello' loads as text but gives nil as a sprite. Missing, unreadable and out-of-tree
  // paths also give nil rather than an error.
  const Case cases[] = {
      {"R.Load('Texts/hello').text", "hello"},
      {"R.Load('Data/table', typeof(CS.Engine.TextAsset)).text", "{\"a\":1}"},
      {"type(R.Load('Pics/bee', typeof(CS.Engine.Sprite)).HasVertexAttribute)", "function"},  // a sprite
      {"R.Load('Pics/bee').width > 0", "true"},  // a texture when no type is asked
      {"CS.Engine.Object.Instantiate(R.Load('Prefabs/Box')).transform:Find('Lid').name", "Lid"},
      {"R.Load('Texts/missing')", "nil"},
      {"R.Load('Pics/broken')", "nil"},
      {"R.Load('../Texts/hello')", "nil"},
      {"R.Load('Texts/hello', typeof(CS.Engine.Sprite))", "nil"},  // no PNG of that name
  };
  for (const Case& c : cases) EXPECT_EQ(Str("tostring(" + std::string(c.expr) + ")"), c.want) << c.expr;
  // The loop runs a failing path once, so a count of one means one warning per failed load,
  // neither lost nor repeated.
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "\"Texts/missing\" not found"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "\"Pics/broken\" does not read"), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "not a resource path"), 1u);

  env->DoString("req = R.LoadAsync('Texts/hello')");
  // Even a file that is at hand completes only with the next frame, so a script can rely on the
  // request being pending when it gets it.
  EXPECT_FALSE(Eval("req.isDone").As<bool>());
  EXPECT_TRUE(Eval("req.asset == nil").As<bool>());
  Frames(1);
  // Joins the three values into one text: "true", "hello" and the progress 1.0.
  EXPECT_EQ(Str("tostring(req.isDone) .. req.asset.text .. req.progress"), "truehello1.0");

  // A routine that yields a request resumes once it is done.
  SetGlobal("E", Load("enumerators")[0]);
  SetGlobal("runner", &Runner());
  env->DoString("runner:StartCoroutine(E.waitFor(R.LoadAsync('Data/table'), function(r) return r.asset.text end))");
  EXPECT_TRUE(Eval("E.seen == nil").As<bool>());
  Frames(3);
  EXPECT_EQ(Str("E.seen"), "{\"a\":1}");
  // Both readers are static; the file reader also refers to the map that goes away at the end of
  // this test.
  Engine::Assets::BuiltinResources::SetFileReader(nullptr);
  Engine::Assets::SceneDocument::SetReader(nullptr);
}

TEST_F(EngineTypes, ScenesLoadFromScripts) {
  // The callback fills the scene when it is loaded, so registering a name creates no objects yet.
  Engine::SceneManagement::SceneManager::RegisterScene("Garden", [](Engine::SceneManagement::Scene& scene) {
    Engine::GameObject::Create("Bee", scene);
  });
  env->DoString("SM = CS.Engine.SceneManagement.SceneManager op = SM.LoadSceneAsync('Garden')");
  EXPECT_FALSE(Eval("op.isDone").As<bool>());
  Frames(2);
  // Reads as "true", "Garden" and "1": the load is done, the new scene is active and it is the
  // only one counted.
  EXPECT_EQ(Str("tostring(op.isDone) .. SM.GetActiveScene().name .. SM.sceneCount"), "trueGarden1");
  // An unknown name gives nil instead of an operation, so a script has to check before it waits;
  // the error is logged once.
  EXPECT_TRUE(Eval("SM.LoadSceneAsync('Nowhere') == nil").As<bool>()) << "an unregistered name";
  EXPECT_EQ(CountLog(Engine::LogType::Error, "Nowhere"), 1u);
}

TEST_F(EngineTypes, PlayerPreferences) {
  // The store outlives a single test, so it is emptied before the values are written and again at
  // the end.
  Engine::PlayerPrefs::ResetForTests();
  env->DoString(R"(
    P = CS.Engine.PlayerPrefs
    P.SetInt("level", 3) P.SetFloat("volume", 0.5) P.SetString("name", "bee")
  )");
  EXPECT_EQ(Str("string.format('%d %.1f %s %d %s', P.GetInt('level'), P.GetFloat('volume'), P.GetString('name'), "
                "P.GetInt('missing', 7), P.GetString('level', 'kind'))"),
            "3 0.5 bee 7 kind") << "another kind's getter answers its default";
  env->DoString("P.DeleteKey('level')");
  EXPECT_FALSE(Eval("P.HasKey('level')").As<bool>());
  // Reads from C++ what the script wrote; deleting "level" has left the other keys alone.
  EXPECT_EQ(Engine::PlayerPrefs::GetString("name"), "bee") << "the host's store itself";
  Engine::PlayerPrefs::ResetForTests();
}

TEST_F(EngineTypes, WebRequestsAgainstARealServer) {
  // Declared first so that the server keeps running until the requests and checks of this test are
  // over.
  Lumeko::Tests::NginxServer nginx;
  nginx.WriteFile("hello.txt", "hello from nginx");
  SetGlobal("base", nginx.BaseUrl());
  SetGlobal("E", Load("enumerators")[0]);
  SetGlobal("runner", &Runner());
  // Three requests run side by side to cover the three outcomes: a served file, a path the server
  // does not have, and a port that refuses the connection.
  env->DoString(R"(
    W = CS.Engine.Networking.WebRequest
    ok = W.Get(base .. "/hello.txt")
    ok:SetRequestHeader("X-Test", "1")
    runner:StartCoroutine(E.waitFor(ok:SendWebRequest(), function(r)
      return string.format("%d|%s|%s|%s", r.responseCode, r.error, r.downloadHandler.text, r:GetResponseHeader("Content-Length"))
    end))
    missing = W.Get(base .. "/nope.txt"):SendWebRequest()
    refused = W.Get("http://127.0.0.1:1/"):SendWebRequest()
  )");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Network progress needs real time, so frames alternate with short sleeps. The ten-second
  // deadline lets the expectations below report a request that did not finish.
  while (!Eval("ok.isDone and missing.isDone and refused.isDone and E.seen ~= nil").As<bool>() &&
         std::chrono::steady_clock::now() < deadline) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Status 200, an empty error between the bars, the body, and its length: "hello from nginx" has
  // 16 characters.
  EXPECT_EQ(Str("E.seen"), "200||hello from nginx|16");
  EXPECT_EQ(Str("string.format('%d %s %s', missing.responseCode, tostring(missing.isHttpError), missing.error)"),
            "404 true HTTP/1.1 404 Not Found");
  // A refused connection has no response, so its code is 0 and it counts as a network error; the
  // 404 above did get an answer and counts as an HTTP error.
  EXPECT_TRUE(Eval("refused.isNetworkError and refused.error ~= '' and refused.responseCode == 0").As<bool>());
  // ErrorOf gives "(no error)" when a chunk runs through, so a different text means the call
  // raised one.
  EXPECT_NE(ErrorOf("W.Get(base):SetRequestHeader('Bad Name', 'x')"), "(no error)") << "an invalid header is refused";
}

TEST_F(EngineTypes, LayoutsFromScripts) {
  // Created with a RectTransform from the start, as the grid laid out under it needs a rectangular
  // parent.
  Engine::GameObject& canvasGo = Engine::GameObject::Create<Engine::RectTransform>("Canvas");
  canvasGo.AddComponent<Engine::Canvas>();
  SetGlobal("canvas", &canvasGo);
  SetGlobal("L", Load("layout")[0]);
  env->DoString("grid = L.grid(canvas, 3)");
  // Cells are 25 apart across and 15 apart down; the third one wraps to a second row at -23.
  EXPECT_EQ(Str("L.read(grid)"), "36,-8 11,-8 36,-23 size 100,32");

  // Out-of-range values from a script are clamped with a warning; a later frame keeps the layout.
  env->DoString("grid.constraintCount = 0");
  EXPECT_EQ(Eval("grid.constraintCount").As<int>(), 1);
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "constraint count of 0 is clamped to 1"), 1u);
  Frames(1);
  // One column stacks the three cells at -8, -23 and -38, so the height grows by one row step,
  // from 32 to 47.
  EXPECT_EQ(Str("L.read(grid)"), "11,-8 11,-23 11,-38 size 100,47");

  // The rect-transform utility's out values come back as extra results.
  env->DoString("RTU = CS.Engine.RectTransformUtility V2 = CS.Engine.Vector2 "
                "cx = grid.transform.position.x cy = grid.transform.position.y");
  // The point is 10 right of and 4 below the grid's own position, and comes back as exactly that
  // local offset.
  EXPECT_EQ(Str("(function() local ok, v = RTU.ScreenPointToLocalPointInRectangle(grid.transform, V2(cx + 10, cy - 4), nil) "
                "return string.format('%s %g %g', tostring(ok), v.x, v.y) end)()"),
            "true 10 -4");
  EXPECT_TRUE(Eval("RTU.RectangleContainsScreenPoint(grid.transform, V2(cx, cy))").As<bool>());
  // The grid is 100 wide, so 51 to the right of its middle is just outside. The camera may be
  // passed as nil or left out, as in the call above.
  EXPECT_FALSE(Eval("RTU.RectangleContainsScreenPoint(grid.transform, V2(cx + 51, cy), nil)").As<bool>());
  EXPECT_EQ(Str("tostring(RTU.WorldToScreenPoint(nil, CS.Engine.Vector3(3, 4, 5)).x)"), "3.0");

  // A type scripts cannot add gives nil and says so.
  EXPECT_TRUE(Eval("canvas:AddComponent(typeof(CS.Engine.Canvas)) == nil").As<bool>());
  EXPECT_EQ(CountLog(Engine::LogType::Warning, "Engine.Canvas cannot be added by scripts"), 1u);
}

}  // namespace
