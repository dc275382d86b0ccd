// Extension methods called from scripts: member access by name, IsNull, transform and rect-transform
// maths, sprite attribute copies, tween ids and kill, frame animations and bound sequences.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/ExtensionMethods/AccessExtensions.h"
#include "Platform/Core/Screen.h"
#include "Platform/Lua/LuaTable.h"
#include "Platform/Tween/TweenEngine.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Surface/SampleTypes.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

using namespace Engine;
using Lumeko::Framework::ExtensionMethods::AccessExtensions;
namespace R = Engine::Reflection;

// Fixture for snippets run against engine objects placed in Lua globals. The tables pair a snippet
// with the text it must return, so a new case usually needs one row and no new C++ code.
class Extensions : public Lumeko::Testing::SurfaceFixture {
 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    // Makes the sample types known to scripts; the member-access test creates them as
    // CS.Lumeko.Test.Sample.
    SurfaceSamples::RegisterSampleBindings();
    SetGlobal("X", Load("extensions")[0]);
    // Set as globals because every snippet runs as its own chunk and could not see locals. fmt
    // writes numbers with three decimals, joined by commas.
    env->DoString("fmt = X.fmt V = CS.Engine.Vector3 V2 = CS.Engine.Vector2");
  }
  // Gives the first returned value as text. A snippet that returns nothing gives "", so a
  // forgotten return shows up as a mismatch.
  std::string Run(const std::string& code) {
    auto r = env->DoString(code);
    return r.empty() ? "" : r[0].As<std::string>();
  }
};

TEST_F(Extensions, TransformOperations) {
  struct Case {
    const char* lua;
    const char* expect;
  };
  // C starts at world x 10 through its parents, so SetX(5) leaves a local x of 5 - 10 = -5. SetXY
  // and SetXZ ignore the third component, which is why the snippets pass 100 there and expect the
  // old value. An object without a parent has index -1. SetChildrenLayer reaches grandchildren but
  // leaves A itself on layer 0. EqualsInHierarchy compares shape, not names, so two childless
  // objects are equal.
  const Case cases[] = {
      {"c:SetX(5) return fmt(c.position.x, c.localPosition.x)", "5.000,-5.000"},
      {"c:SetY(6) return fmt(c.position.y, c.position.x)", "6.000,10.000"},
      {"c:SetZ(7) return fmt(c.position.z)", "7.000"},
      {"c.position = V(1, 1, 9) c:SetXY(V(3, 4, 100)) return fmt(c.position.x, c.position.y, c.position.z)",
       "3.000,4.000,9.000"},
      {"c.position = V(1, 8, 9) c:SetXZ(V(3, 100, 4)) return fmt(c.position.x, c.position.y, c.position.z)",
       "3.000,8.000,4.000"},
      {"c:SetLocalX(2) c:SetLocalY(3) c:SetLocalZ(4) return fmt(c.localPosition.x, c.localPosition.y, c.localPosition.z)",
       "2.000,3.000,4.000"},
      {"c:SetLocalAngleZ(30) return fmt(c.localEulerAngles.z)", "30.000"},
      {"c:SetLocalAngleX(10) c:SetLocalAngleY(20) return fmt(c.localEulerAngles.x, c.localEulerAngles.y)", "10.000,20.000"},
      {"c:SetLocalScaleX(2) c:SetLocalScaleY(3) c:SetLocalScaleZ(4) return fmt(c.localScale.x, c.localScale.y, c.localScale.z)",
       "2.000,3.000,4.000"},
      {"return c:GetPath() .. ' ' .. a:GetPath()", "A/B/C A"},
      {"return fmt(c:IndexInParent(), a:IndexInParent(), third:IndexInParent())", "0.000,-1.000,2.000"},
      // Own flags count even under an inactive parent.
      {"return fmt(a:GetActiveChildCount(), b:GetActiveChildCount())", "3.000,1.000"},
      {"b:SetActiveInChildren(false) return fmt(b:GetActiveChildCount())", "0.000"},
      {"return tostring(b:EqualsInHierarchy(twin)) .. ' ' .. tostring(c:EqualsInHierarchy(third)) .. ' ' .. "
       "tostring(a:EqualsInHierarchy(b))",
       "true true false"},
      {"a:SetChildrenLayer(nil, 5) return fmt(a.gameObject.layer, b.gameObject.layer, c.gameObject.layer)",
       "0.000,5.000,5.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lua);
    // A(10,0,0) > B, second, third(inactive); B > C; twin > C, the same shape as B under another name.
    GameObject& a = GameObject::Create("A");
    a.transform()->SetPosition({10, 0, 0});
    GameObject& b = GameObject::Create("B");
    // false keeps the local position at zero, so B, and C below it, end up at A's world position
    // (10, 0, 0).
    b.transform()->SetParent(a.transform(), false);
    GameObject::Create("second").transform()->SetParent(a.transform(), false);
    GameObject& third = GameObject::Create("third");
    third.transform()->SetParent(a.transform(), false);
    GameObject& cc = GameObject::Create("C");
    cc.transform()->SetParent(b.transform(), false);
    GameObject& twin = GameObject::Create("twin");
    GameObject::Create("C").transform()->SetParent(twin.transform(), false);
    // Only A's own flag changes. B, second and third keep theirs on, so A still counts 3 active
    // children.
    a.SetActive(false);
    SetGlobal("a", a.transform());
    SetGlobal("b", b.transform());
    SetGlobal("c", cc.transform());
    SetGlobal("third", third.transform());
    SetGlobal("twin", twin.transform());
    EXPECT_EQ(Run(c.lua), c.expect);
    // Removed at once so that the next row starts without objects of the same names. A and twin
    // are the two roots, and the rest goes with them.
    Object::DestroyImmediate(&a);
    Object::DestroyImmediate(&twin);
  }
}

TEST_F(Extensions, DestroyChildrenIsDeferredToTheEndOfTheFrame) {
  GameObject& root = GameObject::Create("root");
  for (const char* n : {"x", "y"}) GameObject::Create(n).transform()->SetParent(root.transform(), false);
  SetGlobal("root", root.transform());
  env->DoString("root:DestroyChildren()");
  // Both children are still there straight after the call, so a script must not rely on an empty
  // parent within the same frame.
  EXPECT_EQ(root.transform()->childCount(), 2u);
  Frames(1);
  EXPECT_EQ(root.transform()->childCount(), 0u);
}

TEST_F(Extensions, RectTransformOperations) {
  struct Case {
    const char* lua;
    const char* expect;
  };
  // Right and top margins are stored negated in offsetMax, so SetRight(10) gives -10. In the
  // CopyFrom row the source has size (-20, 30), pivot (0, 1) and position (3, 4), hence a lower
  // offset of (3, 4 - 30) = (3, -26). Under the old centre pivot that becomes (3 - 10, -26 + 15) =
  // (-7, -11). Copying the pivot first would change this result.
  const Case cases[] = {
      {"rt:SetRight(10) return fmt(rt.offsetMax.x)", "-10.000"},
      {"rt:SetTop(10) return fmt(rt.offsetMax.y)", "-10.000"},
      {"rt:SetLeft(5) return fmt(rt.offsetMin.x)", "5.000"},
      {"rt:SetBottom(7) return fmt(rt.offsetMin.y)", "7.000"},
      {"rt:SetAnchoredX(12) rt:SetAnchoredY(-3) return fmt(rt.anchoredPosition.x, rt.anchoredPosition.y)", "12.000,-3.000"},
      {"rt:SetWidth(300) return fmt(rt.sizeDelta.x, rt.sizeDelta.y)", "300.000,100.000"},
      {"rt:SetHeight(40) return fmt(rt.sizeDelta.x, rt.sizeDelta.y)", "100.000,40.000"},
      // Stretched to the parent with 10-pixel margins: the offsets are the margins.
      {"rt.anchorMin = V2(0, 0) rt.anchorMax = V2(1, 1) rt:SetLeft(10) rt:SetRight(10) rt:SetBottom(10) rt:SetTop(10) "
       "return fmt(rt.rect.width, rt.rect.height)",
       "1061.000,1060.000"},
      {"other.anchorMin = V2(0, 0) other.anchorMax = V2(1, 0.5) other.pivot = V2(0, 1) other.sizeDelta = V2(-20, 30) "
       "other.anchoredPosition = V2(3, 4) other.localScale = V(2, 2, 2) rt:CopyFrom(other) "
       "return fmt(rt.anchorMin.x, rt.anchorMax.y, rt.pivot.y, rt.sizeDelta.x, rt.sizeDelta.y, rt.anchoredPosition.x, "
       "rt.anchoredPosition.y, rt.localScale.z)",
       // The offsets are copied under the old pivot, so the anchored position follows the copy order.
       "0.000,0.500,1.000,-20.000,30.000,-7.000,-11.000,2.000"},
      // 1081 pixels wide: the half width is 540, not 540.5.
      {"local r = rt:GetScreenRect() return fmt(r.x, r.y, r.width, r.height)", "490.000,490.000,100.000,100.000"},
      {"rt:SetAnchoredX(100) local r = rt:GetScreenRect() return fmt(r.x)", "590.000"},
  };
  // The odd width exposes integer halving: 1081 / 2 = 540, less half of the 100-pixel width, gives
  // x = 490. It also gives the stretched row its width of 1081 - 20 = 1061.
  Screen::SetResolution(1081, 1080);
  GameObject& canvas = GameObject::Create<RectTransform>("Canvas");
  canvas.AddComponent<Canvas>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lua);
    GameObject& a = GameObject::Create<RectTransform>("a");
    a.transform()->SetParent(canvas.transform(), false);
    GameObject& b = GameObject::Create<RectTransform>("b");
    b.transform()->SetParent(canvas.transform(), false);
    // The cast hands Lua the RectTransform, whose offsets, anchors and pivot the snippets use.
    SetGlobal("rt", static_cast<RectTransform*>(a.transform()));
    SetGlobal("other", static_cast<RectTransform*>(b.transform()));
    EXPECT_EQ(Run(c.lua), c.expect);
    Object::DestroyImmediate(&a);
    Object::DestroyImmediate(&b);
  }
  // Without a canvas above it a rect has no screen to be measured against, so the call must raise
  // a script error.
  GameObject& loose = GameObject::Create<RectTransform>("loose");
  SetGlobal("loose", static_cast<RectTransform*>(loose.transform()));
  EXPECT_NE(ErrorOf("loose:GetScreenRect()").find("has no canvas"), std::string::npos);
}

TEST_F(Extensions, SpriteAttributeCopies) {
  // Two vertices against the target's five, so that weights have to be repeated.
  auto reference = std::make_shared<Sprite>("ref", 2);
  BoneWeight w0{0.25f, 0.75f, 0, 0, 1, 2, 0, 0}, w1{1, 0, 0, 0, 3, 0, 0, 0};
  reference->SetBoneWeights({w0, w1});
  reference->SetPositions({{1, 2, 3}, {4, 5, 6}});
  reference->SetTangents({{1, 0, 0, 1}});
  // Has vertices but no weights, the input that must be refused.
  auto empty = std::make_shared<Sprite>("bare", 2);
  struct Case {
    const char* lua;
    std::function<void(const Sprite&)> check;
  };
  // Weights repeat by index modulo the source count: vertex 4 takes 4 % 2 = 0, so w0. Positions
  // and tangents are copied as they stand, so the five-vertex target ends with the reference's two
  // positions. The number passed to InjectBoneVertexProperty picks the data: 12 gives weights, 2
  // tangents, and 0 and 99 both give positions, while 1 touches neither positions nor weights.
  const Case cases[] = {
      {"target:InjectVertexBlendWeights(ref)",
       [&](const Sprite& t) { EXPECT_EQ(t.boneWeights(), (std::vector<BoneWeight>{w0, w1, w0, w1, w0})); }},
      {"target:InjectBoneWeights(ref)", [&](const Sprite& t) { EXPECT_EQ(t.boneWeights().size(), 5u); }},
      {"target:InjectBoneVertexProperty(ref, 12)", [&](const Sprite& t) { EXPECT_EQ(t.boneWeights()[4], w0); }},
      {"target:InjectBoneVertexProperty(ref, 0)", [&](const Sprite& t) { EXPECT_EQ(t.positions(), reference->positions()); }},
      {"target:InjectBoneVertexProperty(ref, 99)", [&](const Sprite& t) { EXPECT_EQ(t.positions(), reference->positions()); }},
      {"target:InjectBoneVertexProperty(ref, 2)", [&](const Sprite& t) { EXPECT_EQ(t.tangents(), reference->tangents()); }},
      {"target:InjectBoneVertexProperty(ref, 1)", [&](const Sprite& t) {
         EXPECT_TRUE(t.positions().empty());
         EXPECT_TRUE(t.boneWeights().empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lua);
    // A new target for each row, because the last row checks that its lists are still empty.
    auto target = std::make_shared<Sprite>("target", 5);
    SetGlobal("target", target);
    SetGlobal("ref", reference);
    env->DoString(c.lua);
    c.check(*target);
  }
  SetGlobal("bare", empty);
  // "target" is still the sprite of the last row. An empty source leaves nothing to repeat, so the
  // call raises an error.
  EXPECT_NE(ErrorOf("target:InjectVertexBlendWeights(bare)").find("has no blend weights"), std::string::npos);
}

TEST_F(Extensions, TweenIdsAndKill) {
  // Starts the tweens and returns one of them, kept in a global so that it can be used again after
  // its death.
  env->DoString("byInt = X.tweens()");
  Frames(3);
  // The result is the number of tweens killed. With true they are completed first, which is why
  // the done flag is set and the last value is the end value 10 after only three frames.
  EXPECT_EQ(Eval("DoTweenExtension.KillByString('fade', true)").As<int>(), 2);
  EXPECT_TRUE(Eval("X.done").As<bool>());
  EXPECT_FLOAT_EQ(Eval("X.last").As<float>(), 10);
  // Killed tweens are no longer found under their id, so the same call now counts none.
  EXPECT_EQ(Eval("DoTweenExtension.KillByString('fade', false)").As<int>(), 0);
  EXPECT_EQ(Eval("DoTweenExtension.KillByInt(4, false)").As<int>(), 0);
  EXPECT_EQ(Eval("DoTweenExtension.KillByInt(3, false)").As<int>(), 1);
  // Ids on a dead tween change nothing and the call still returns it.
  EXPECT_FALSE(Eval("byInt:SetIdByString('again'):IsActive()").As<bool>());
  // Shows that the kills above ended every tween this test started.
  EXPECT_EQ(Tweening::TweenEngine::TotalActiveTweens(), 0);
}

TEST_F(Extensions, ToOverloadsDriveTheSetter) {
  struct Case {
    const char* lua;
    const char* expect;
  };
  // Each row picks another overload by its argument types. The quaternion row starts from a
  // rotation but ends at Euler angles, here 90 degrees about y. RectOffset takes left, right, top
  // and bottom, so (4, 3, 2, 1) has left 4 and bottom 1.
  const Case cases[] = {
      {"DoTweenExtension.To(V(0, 0, 0), V(10, 20, 30), 0.5, function(v) out = fmt(v.x, v.y, v.z) end, nil)",
       "10.000,20.000,30.000"},
      {"DoTweenExtension.To(CS.Engine.Color(0, 0, 0, 0), CS.Engine.Color(1, 0.5, 0, 1), 0.5, "
       "function(c) out = fmt(c.r, c.g, c.a) end, nil)",
       "1.000,0.500,1.000"},
      {"DoTweenExtension.To(CS.Engine.Rect(0, 0, 0, 0), CS.Engine.Rect(1, 2, 3, 4), 0.5, "
       "function(r) out = fmt(r.x, r.height) end, nil)",
       "1.000,4.000"},
      {"DoTweenExtension.To(CS.Engine.RectOffset(0, 0, 0, 0), CS.Engine.RectOffset(4, 3, 2, 1), 0.5, "
       "function(o) out = fmt(o.left, o.bottom) end, nil)",
       "4.000,1.000"},
      {"DoTweenExtension.To(CS.Engine.Quaternion.identity, V(0, 90, 0), 0.5, "
       "function(q) out = fmt(q.eulerAngles.y) end, nil)",
       "90.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lua);
    // Clearing "out" first keeps a result of the row before from passing for this one.
    env->DoString("out = nil " + std::string(c.lua));
    // Long enough to outlast the 0.5 s tween, so "out" holds the value from the setter's last
    // call, which must be the exact end value.
    Frames(40);
    EXPECT_EQ(Eval("out").As<std::string>(), c.expect);
  }
}

TEST_F(Extensions, FrameAnimationShowsEachSpriteInTurn) {
  struct Case {
    const char* args;
    std::vector<std::string> frames;
  };
  // The arguments are the duration, the first index and, if given, the last. "3, 0" plays
  // backwards, and a first index of 7 is held to the last of the four sprites, so only s3 is
  // shown.
  const Case cases[] = {
      {"1, 0", {"s0", "s1", "s2", "s3"}},
      {"1, 3, 0", {"s3", "s2", "s1", "s0"}},
      {"1, 7", {"s3"}},
      {"1, 1, 2", {"s1", "s2"}},
  };
  env->DoString("sprites = {}");
  for (int i = 0; i < 4; ++i) env->DoString("sprites[#sprites + 1] = CS.Engine.Sprite('s" + std::to_string(i) + "', 4)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    GameObject& go = GameObject::Create<RectTransform>("img");
    auto& image = go.AddComponent<UI::Image>();
    SetGlobal("img", &image);
    env->DoString(std::string("seq = img:DOFrameAnimation(sprites, ") + c.args + ")");
    std::vector<std::string> seen;
    std::vector<int> at;
    // 30 frames of 0.05 s make 1.5 s, enough for the 1 s animation to end. Only changes are
    // recorded, so a sprite held over several frames appears once.
    for (int f = 1; f <= 30; ++f) {
      Frames(1, 0.05);
      // An image without a sprite counts as "", which would appear as an extra entry if the first
      // sprite came late.
      std::string now = image.sprite() ? image.sprite()->name() : "";
      if (seen.empty() || seen.back() != now) {
        seen.push_back(now);
        at.push_back(f);
      }
    }
    EXPECT_EQ(seen, c.frames);
    // Frames change every duration / (frames + 1) seconds: 0.2 s (4 frames over 1 s).
    if (c.frames.size() == 4) {
      EXPECT_EQ(at.front(), 1);
      // Four sprites change three times, 3 * 0.2 = 0.6 s from first to last. The tolerance is one
      // 0.05 s frame plus a little for rounding, as a change only shows at a frame.
      EXPECT_NEAR((at.back() - at.front()) * 0.05, 0.6, 0.051);
    }
    EXPECT_FALSE(Eval("seq:IsActive()").As<bool>());  // ended, the last frame stays shown
    Object::DestroyImmediate(&go);
  }
}

TEST_F(Extensions, FrameAnimationOverNoSpritesFailsWhenItPlays) {
  GameObject& go = GameObject::Create<RectTransform>("img");
  auto& renderer = go.AddComponent<SpriteRenderer>();
  SetGlobal("r", &renderer);
  // Building the sequence over an empty list succeeds. The index is checked when the animation
  // plays, so the error comes a frame later, in the log and not to the caller.
  EXPECT_EQ(ErrorOf("seq = r:DOFrameAnimation({}, 1)"), "(no error)");
  EXPECT_EQ(CountLog(LogType::Exception), 0u);
  Frames(1);
  EXPECT_EQ(CountLog(LogType::Exception, "outside the 0 sprites"), 1u);
}

TEST_F(Extensions, BoundSequenceDiesWithItsObject) {
  for (bool unbind : {false, true}) {
    SCOPED_TRACE(unbind);
    GameObject& go = GameObject::Create("holder");
    SetGlobal("go", &go);
    env->DoString("seq, listener = X.bound(go)");
    // Unbinding needs the listener that binding returned, so the script has to keep it beside the
    // sequence.
    if (unbind) env->DoString("seq:UnBindGameObject(go, listener)");
    Object::Destroy(&go);
    Frames(1);
    // The bound sequence dies with the object and the unbound one lives on, so being active equals
    // having been unbound.
    EXPECT_EQ(Eval("seq:IsActive()").As<bool>(), unbind);
    // The unbound sequence is still running and would carry over into whatever comes next.
    Tweening::TweenEngine::KillAll();
  }
}

TEST_F(Extensions, MemberAccessByName) {
  struct Case {
    const char* lua;
    const char* expect;
  };
  // Names that do not exist are tolerated: reads and calls give nil and writes do nothing. Methods
  // of the base class are found too, both by Invoke and by GetMethod.
  const Case cases[] = {
      {"return fmt(s:GetFieldValue('count'))", "3.000"},
      {"s:SetFieldValue('count', 9) return fmt(s.count)", "9.000"},
      {"return s:GetPropertyValue('Label')", "sample"},
      {"s:SetPropertyValue('Label', 'renamed') return s:GetPropertyValue('Label')", "renamed"},
      {"return fmt(s:Invoke('Add', {2, 5}))", "7.000"},
      {"return fmt(s:Invoke('BaseOnly'))", "42.000"},
      {"return tostring(s:Invoke('Missing', {}))", "nil"},
      {"s:SetFieldValue('missing', 1) s:SetPropertyValue('missing', 1) return tostring(s:GetFieldValue('missing')) .. "
       "tostring(s:GetPropertyValue('missing'))",
       "nilnil"},
      {"return s:GetMethod('Add').Name .. ' ' .. s:GetMethod('BaseOnly').Name", "Add BaseOnly"},
      {"return fmt(s:GetMethod('Add'):Invoke(s, {20, 22}))", "42.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lua);
    // A new object per row keeps a changed count or label out of the next one. The last object
    // stays in "s" for the checks after the loop.
    env->DoString("s = CS.Lumeko.Test.Sample()");
    EXPECT_EQ(Run(c.lua), c.expect);
  }
  // An ambiguous name: GetMethod logs and gives nil; Invoke and failing members raise script errors.
  ClearLog();
  EXPECT_EQ(Run("return tostring(s:GetMethod('Kind'))"), "nil");
  EXPECT_EQ(CountLog(LogType::Error, "GetMethod Lumeko.Test.Sample, Kind"), 1u);
  EXPECT_EQ(CountLog(LogType::Exception, "ambiguous"), 1u);
  // Invoke does not use the argument to choose between methods of the same name; it raises the
  // error that GetMethod only logs.
  EXPECT_NE(ErrorOf("s:Invoke('Kind', {1})").find("ambiguous"), std::string::npos);
  // The member's own message must reach the script, so a failure inside it is not mistaken for a
  // failed lookup.
  EXPECT_NE(ErrorOf("s:Invoke('Fail', {})").find("invoked member broke"), std::string::npos);
}

TEST_F(Extensions, InvokeConstructorAndTypedForms) {
  using SurfaceSamples::Sample;
  std::vector<R::Type> types{R::TypeOf<int>()};
  std::vector<R::Value> values{R::Value::From(4)};
  EXPECT_EQ(AccessExtensions::InvokeConstructor<Sample>(&types, &values).count, 4);
  // Without types the values are ignored and the object keeps its default count of 3, not the 4
  // passed in.
  EXPECT_EQ(AccessExtensions::InvokeConstructor<Sample>(nullptr, &values).count, 3);  // no types: no arguments
  std::vector<R::Type> wrong{R::TypeOf<std::string>()};
  // No constructor fits a string, and unlike a missing field this is an error, as there is no
  // object to return.
  EXPECT_THROW(AccessExtensions::InvokeConstructor<Sample>(&wrong, &values), R::ReflectionError);
  Sample s;
  auto boxed = R::Value::Ref(s);
  // The typed form cannot return nil, so a missing field gives the type's zero value.
  EXPECT_EQ(AccessExtensions::GetFieldValue<float>(boxed, "missing"), 0.0f);
  EXPECT_EQ(AccessExtensions::GetFieldValue<int>(boxed, "count"), 3);
  EXPECT_EQ(AccessExtensions::GetPropertyValue<std::string>(boxed, "Label"), "sample");
  EXPECT_EQ(AccessExtensions::Invoke<int>(boxed, "Add", {R::Value::From(1), R::Value::From(2)}), 3);
}

TEST_F(Extensions, IsNullOnEngineObjects) {
  GameObject& go = GameObject::Create("there");
  SetGlobal("go", &go);
  EXPECT_FALSE(Eval("go:IsNull()").As<bool>());
  // A transform taken before the destruction has to report itself as null as well, not only the
  // game object.
  env->DoString("keep = go.transform");
  Object::Destroy(&go);
  Frames(1);
  // Either form is accepted: the destroyed object may compare equal to nil or answer IsNull.
  EXPECT_TRUE(Eval("go == nil or go:IsNull()").As<bool>());
  EXPECT_TRUE(Eval("keep == nil or keep:IsNull()").As<bool>());
}

}  // namespace
