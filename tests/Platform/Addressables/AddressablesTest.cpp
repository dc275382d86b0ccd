// The catalog system without the sub-app layer: merge modes, bundles in folders and ZIP files, scene and
// prefab documents, decoders, checked content paths and provider rules.
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <filesystem>

#include "Platform/Addressables/Addressables.h"
#include "Platform/Addressables/ContentCatalogData.h"
#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Assets/AudioClip.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/TextAsset.h"
#include "Platform/Core/GameObject.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

namespace fs = std::filesystem;
namespace AA = Engine::Addressables;
using Engine::Assets::AssetKind;

// Describes one asset of a catalog. Several keys may lead to the same location, and each
// dependency is a key of another entry, here the bundle the asset is read from.
AA::CatalogLocationEntry Entry(std::vector<std::string> keys, std::string id, std::string type,
                               std::vector<std::string> deps = {}, std::string provider = AA::kBundledAssetProvider) {
  AA::CatalogLocationEntry e;
  e.keys = std::move(keys);
  e.internalId = std::move(id);
  e.providerId = std::move(provider);
  e.resourceType = std::move(type);
  e.dependencies = std::move(deps);
  return e;
}
// A bundle entry depends on nothing, and its internal id is the path of a folder or a ZIP file.
// The data kind marks it as carrying bundle request options.
AA::CatalogLocationEntry Bundle(const std::string& key, const std::string& id) {
  auto e = Entry({key}, id, "Object", {}, AA::kAssetBundleProvider);
  e.dataKind = "AssetBundleRequestOptions";
  return e;
}

// An OGG Vorbis stream encoded here with libvorbisenc, independently of the decoder.
std::string EncodeOgg(int channels, int rate, int frames) {
  vorbis_info vi;
  // The encoder objects build on one another: info first, then the analysis state, then the block.
  // They are cleared the other way round at the end, with info last.
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, channels, rate, 0.4f), 0);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The serial number only tells streams in one file apart, so any value does for a single stream.
  ogg_stream_init(&os, 7);
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  // Decoders expect the three header packets first and in this order: identification, comment,
  // setup.
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  std::string out;
  ogg_page og;
  // Appends the current page, header then body. The flush after it closes the header pages early,
  // because Vorbis audio has to begin on a fresh page.
  auto put = [&] { out.append(reinterpret_cast<char*>(og.header), og.header_len).append(reinterpret_cast<char*>(og.body), og.body_len); };
  while (ogg_stream_flush(&os, &og)) put();
  float** buf = vorbis_analysis_buffer(&vd, frames);
  // Each channel gets its own frequency, the second twice the first, so a decoder that swaps or
  // mixes channels gives visibly wrong samples.
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) buf[c][i] = 0.5f * std::sin(0.05f * i * (c + 1));
  vorbis_analysis_wrote(&vd, frames);
  // Writing zero frames marks the end of the stream. Without it the encoder would go on waiting
  // for input and hold back the last block.
  vorbis_analysis_wrote(&vd, 0);
  // One block may give several packets and one packet may or may not fill a page, hence the nested
  // loops. The flush after them writes what is left in an unfinished page.
  while (vorbis_analysis_blockout(&vd, &vb) == 1) {
    vorbis_analysis(&vb, nullptr);
    vorbis_bitrate_addblock(&vb);
    ogg_packet op;
    while (vorbis_bitrate_flushpacket(&vd, &op)) {
      ogg_stream_packetin(&os, &op);
      while (ogg_stream_pageout(&os, &og)) put();
    }
  }
  while (ogg_stream_flush(&os, &og)) put();
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// Gives each test an empty catalog system and one registered content folder. Inside it,
// folder.bundle is a plain folder that serves as a bundle, with a.txt, b.txt and c.txt each
// holding its own letter.
class AddressablesTest : public EngineFixture {
 protected:
  // Declared before `root`, whose initializer uses it. Members are set up in the order they are
  // declared.
  Tests::TempDir tmp{"lumeko-aa"};
  fs::path root = tmp.Path() / "module";

  void SetUp() override {
    EngineFixture::SetUp();
    // Locators, providers and the scene reader are static, so they are cleared both here and in
    // TearDown. A test can then count providers from zero.
    AA::Addressables::Reset();
    Engine::Assets::SceneDocument::SetReader(nullptr);
    AA::ContentFiles::AddRoot(root.string());
    for (const char* n : {"a", "b", "c"}) Tests::WriteFile(root / "folder.bundle" / (std::string(n) + ".txt"), n);
  }
  void TearDown() override {
    AA::Addressables::Reset();
    Engine::Assets::SceneDocument::SetReader(nullptr);
    EngineFixture::TearDown();
  }
  // Registers the fixed providers and then the locator made from the entries. The result of
  // AddProvider is ignored, since a provider that is already there is fine.
  std::shared_ptr<AA::ResourceLocationMap> AddCatalog(std::vector<AA::CatalogLocationEntry> entries) {
    AA::ContentCatalogData data;
    data.providerIds = AA::IResourceProvider::FixedIds();
    data.locations = std::move(entries);
    for (auto& id : data.providerIds) AA::ResourceManager::AddProvider(AA::IResourceProvider::Fixed(id));
    auto loc = data.CreateLocator();
    AA::Addressables::AddResourceLocator(loc);
    return loc;
  }
  std::string B() const { return (root / "folder.bundle").string(); }
  static std::vector<std::string> Texts(const AA::AsyncOperationHandle& h) {
    std::vector<std::string> out;
    // The cast is not checked, so this may be used only on loads of kind Text. A failed load
    // yields no results and so an empty list.
    for (auto& a : h.Results()) out.push_back(std::static_pointer_cast<Engine::Assets::TextAsset>(a)->text());
    return out;
  }
};

TEST_F(AddressablesTest, MergeModesCombineTheLocationsOfSeveralKeys) {
  // Key x leads to a and b, key y to a and c, so a is the only location that both share.
  AddCatalog({Bundle("bundle", B()), Entry({"a", "x", "y"}, "a.txt", "Text", {"bundle"}),
              Entry({"b", "x"}, "b.txt", "Text", {"bundle"}), Entry({"c", "y"}, "c.txt", "Text", {"bundle"})});
  // UseFirst takes the first key that finds anything, so {"nope", "y"} gives y's a and c. Union
  // keeps the order of the keys and lists a only once. An empty intersection fails the load
  // instead of succeeding with no results.
  struct Case {
    std::vector<std::string> keys;
    AA::MergeMode mode;
    std::vector<std::string> texts;  // empty: the load fails
  } cases[] = {
      {{"x", "y"}, AA::MergeMode::UseFirst, {"a", "b"}},
      {{"nope", "y"}, AA::MergeMode::UseFirst, {"a", "c"}},
      {{"x", "y"}, AA::MergeMode::Union, {"a", "b", "c"}},
      {{"x", "y"}, AA::MergeMode::Intersection, {"a"}},
      {{"b", "c"}, AA::MergeMode::Intersection, {}},
      {{"x", "nope"}, AA::MergeMode::Intersection, {}},
  };
  for (auto& c : cases) {
    auto h = AA::Addressables::LoadAssetsAsync(c.keys, nullptr, c.mode, AssetKind::Text);
    h.WaitForCompletion();
    EXPECT_EQ(Texts(h), c.texts) << c.keys[0] << "," << c.keys[1] << " mode " << static_cast<int>(c.mode);
    EXPECT_EQ(h.Status(), c.texts.empty() ? AA::AsyncOperationStatus::Failed : AA::AsyncOperationStatus::Succeeded);
    // Failed loads are released as well. The count of zero after the loop shows that no operation,
    // good or bad, stays behind.
    h.Release();
  }
  EXPECT_EQ(AA::ResourceManager::AssetOperationCount(), 0u);
}

TEST_F(AddressablesTest, LoadsFinishAtTheNextDrainOrWhenWaitedFor) {
  AddCatalog({Bundle("bundle", B()), Entry({"a"}, "a.txt", "Text", {"bundle"})});
  auto h = AA::Addressables::LoadAssetAsync<Engine::Assets::TextAsset>("a");
  int completed = 0;
  h.AddCompleted([&](AA::AsyncOperationHandle) { ++completed; });
  // A load never finishes inside the call that starts it, which leaves room to add the completion
  // callback first.
  EXPECT_FALSE(h.IsDone());
  Frames(1);
  EXPECT_TRUE(h.IsDone());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(h.Result()->text(), "a");
  h.Release();
}

TEST_F(AddressablesTest, ZipBundlesAndPackageIdsResolve) {
  fs::path src = tmp.Path() / "zipsrc";
  Tests::WriteFile(src / "in" / "zipped.txt", "from zip");
  fs::path zip = root / "z.bundle";
  // The script runs inside the source folder, so the archive's entry is named in/zipped.txt, the
  // same string the catalog gives as internal id.
  std::string cmd = "cd '" + src.string() + "' && python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); z.write('in/zipped.txt'); z.close()\" '" + zip.string() + "'";
  ASSERT_EQ(Tests::RunCommand(cmd).exitCode, 0);
  // Two entries are broken on purpose: "escape" climbs out of its bundle with "..", and "viaBad"
  // depends on a text file that is neither a folder nor a ZIP file.
  AddCatalog({Bundle("zb", zip.string()), Entry({"zipped"}, "in/zipped.txt", "Text", {"zb"}),
              Entry({"escape"}, "../x.txt", "Text", {"zb"}), Bundle("notzip", (root / "folder.bundle" / "a.txt").string()),
              Entry({"viaBad"}, "a.txt", "Text", {"notzip"})});
  auto h = AA::Addressables::LoadAssetAsync("zipped", AssetKind::Text);
  ASSERT_TRUE(h.WaitForCompletion());
  EXPECT_EQ(std::static_pointer_cast<Engine::Assets::TextAsset>(h.Result())->text(), "from zip");
  // Both problems show as a failed status on the handle, and the load itself does not throw.
  for (const char* bad : {"escape", "viaBad"}) {
    auto b = AA::Addressables::LoadAssetAsync(bad, AssetKind::Text);
    EXPECT_FALSE(b.WaitForCompletion()) << bad;
    EXPECT_EQ(b.Status(), AA::AsyncOperationStatus::Failed) << bad;
  }
}

TEST_F(AddressablesTest, ContentPathsStayInsideRegisteredFolders) {
  Tests::WriteFile(tmp.Path() / "outside.txt", "no");
  // The link lies inside the registered folder but points to its parent. link/outside.txt looks
  // harmless as text, so the check has to use the resolved path.
  fs::create_directory_symlink(tmp.Path(), root / "link");
  struct Case {
    std::string id;
    bool ok;
  } cases[] = {
      {(root / "folder.bundle" / "a.txt").string(), true},
      {"file://" + (root / "folder.bundle" / "a.txt").string(), true},
      {(root / ".." / "outside.txt").string(), false},
      {(root / "link" / "outside.txt").string(), false},
      {(tmp.Path() / "outside.txt").string(), false},
      {"", false},
  };
  for (auto& c : cases) {
    if (c.ok) EXPECT_EQ(AA::ContentFiles::ReadAll(c.id), "a") << c.id;
    else EXPECT_THROW(AA::ContentFiles::ReadAll(c.id), AA::ResourceLoadError) << c.id;
  }
  // The file is still on disk. FileExists answers no because its folder is no longer registered.
  AA::ContentFiles::RemoveRoot(root.string());
  EXPECT_FALSE(AA::ContentFiles::FileExists((root / "folder.bundle" / "a.txt").string()));
}

TEST_F(AddressablesTest, CatalogsNameOnlyFixedProvidersAndKnownKinds) {
  AA::ContentCatalogData data;
  // A catalog cannot bring in a provider by naming it; only ids from the fixed set are accepted.
  data.providerIds = {"System.Diagnostics.Process"};
  EXPECT_THROW(data.CreateLocator(), AA::CatalogError);
  data.providerIds.clear();
  // Here the list of providers is empty and the unknown id sits in the entry itself, so entries
  // are checked too.
  data.locations = {Entry({"k"}, "i", "Text", {}, "Evil.Provider")};
  EXPECT_THROW(data.CreateLocator(), AA::CatalogError);
  data.locations = {Entry({"k"}, "i", "Text", {"k"})};
  EXPECT_THROW(data.CreateLocator(), AA::CatalogError);
  // One provider per id.
  EXPECT_TRUE(AA::ResourceManager::AddProvider(AA::IResourceProvider::Fixed(AA::kSceneProvider)));
  EXPECT_FALSE(AA::ResourceManager::AddProvider(AA::IResourceProvider::Fixed(AA::kSceneProvider)));
  // The count of one relies on the Reset in SetUp having removed the providers of earlier tests.
  EXPECT_EQ(AA::ResourceManager::ResourceProviders().size(), 1u);
  // Without a reader the text of a catalog is never interpreted.
  AA::ContentCatalogData::SetReader(nullptr);
  EXPECT_THROW(AA::ContentCatalogData::Parse("{}"), AA::CatalogError);
}

TEST_F(AddressablesTest, AppIdRestrictsLookups) {
  AA::ContentCatalogData data;
  data.appId = "game1";
  data.providerIds = AA::IResourceProvider::FixedIds();
  data.locations = {Bundle("bundle", B()), Entry({"a"}, "a.txt", "Text", {"bundle"})};
  for (auto& id : data.providerIds) AA::ResourceManager::AddProvider(AA::IResourceProvider::Fixed(id));
  AA::Addressables::AddResourceLocator(data.CreateLocator());
  // Without an app id the lookup covers every catalog. With one, only a catalog that carries the
  // same id answers.
  EXPECT_TRUE(AA::Addressables::GetResourceLocation("a", AssetKind::Text));
  EXPECT_TRUE(AA::Addressables::GetResourceLocation("a", AssetKind::Text, "game1"));
  EXPECT_FALSE(AA::Addressables::GetResourceLocation("a", AssetKind::Text, "game2"));
  std::vector<AA::LocationPtr> out;
  EXPECT_FALSE(AA::Addressables::Locate("a", AssetKind::Text, out, "game2"));
  // Kind Object also finds the Text entry, so it stands for assets of any kind.
  EXPECT_TRUE(AA::Addressables::Locate("a", AssetKind::Object, out, "game1"));
}

TEST_F(AddressablesTest, ScenesAndPrefabsBuildFromTheirDocuments) {
  Tests::WriteFile(root / "folder.bundle" / "Entry.scene", "doc");
  Tests::WriteFile(root / "folder.bundle" / "Hero.prefab", "doc");
  // The reader ignores its input and always returns the same tree, so the files need only exist
  // and their text "doc" means nothing. Scene and prefab are both built from it.
  Engine::Assets::SceneDocument::SetReader([](std::string_view) {
    Engine::Assets::SceneDocument d;
    Engine::Assets::SceneNode n;
    n.name = "Root";
    n.position = {1, 2, 3};
    Engine::Assets::SceneNode child;
    child.name = "Child";
    child.active = false;
    n.children.push_back(child);
    d.roots.push_back(n);
    return d;
  });
  AddCatalog({Bundle("bundle", B()), Entry({"Scenes/Entry.scene"}, "Entry.scene", "Scene", {"bundle"}, AA::kSceneProvider),
              Entry({"Hero"}, "Hero.prefab", "Prefab", {"bundle"})});
  auto scene = AA::Addressables::LoadSceneAsync("Scenes/Entry.scene");
  Frames(2);
  ASSERT_TRUE(scene.IsDone());
  ASSERT_EQ(scene.Status(), AA::AsyncOperationStatus::Succeeded);
  EXPECT_EQ(scene.Scene().scene.name(), "Entry");
  EXPECT_EQ(Engine::SceneManagement::SceneManager::GetActiveScene().name(), "Entry");
  // From here on the local `root` hides the fixture's folder of that name, so the files have to be
  // written before this point.
  auto* root = Engine::GameObject::Find("Root");
  ASSERT_TRUE(root);
  EXPECT_FLOAT_EQ(root->transform()->localPosition().y, 2.0f);

  auto prefab = AA::Addressables::LoadAssetAsync<Engine::Assets::GameObjectTemplate>("Hero").WaitForCompletion();
  ASSERT_TRUE(prefab);
  auto& copy = prefab->Instantiate();
  EXPECT_EQ(copy.name(), "Root");
  // The child is inactive but still counts.
  EXPECT_EQ(copy.transform()->childCount(), 1);

  // An unknown scene key fails through the handle's status instead of throwing.
  auto missing = AA::Addressables::LoadSceneAsync("Scenes/None.scene");
  Frames(1);
  EXPECT_EQ(missing.Status(), AA::AsyncOperationStatus::Failed);
}

TEST_F(AddressablesTest, SceneLoadedWithoutActivationWaitsForActivateAsync) {
  Tests::WriteFile(root / "folder.bundle" / "Later.scene", "doc");
  Engine::Assets::SceneDocument::SetReader([](std::string_view) {
    Engine::Assets::SceneDocument d;
    d.name = "Later";
    Engine::Assets::SceneNode n;
    n.name = "LaterRoot";
    d.roots.push_back(n);
    return d;
  });
  AddCatalog({Bundle("bundle", B()), Entry({"Scenes/Later.scene"}, "Later.scene", "Scene", {"bundle"}, AA::kSceneProvider)});
  auto before = Engine::SceneManagement::SceneManager::GetActiveScene();
  // The final false asks for the scene to be loaded but not activated.
  auto scene = AA::Addressables::LoadSceneAsync("Scenes/Later.scene", Engine::SceneManagement::LoadSceneMode::Single, false);
  // The test above has its scene active after two frames. Three frames here show that the scene is
  // held back and not merely late.
  Frames(3);
  ASSERT_EQ(scene.Status(), AA::AsyncOperationStatus::Succeeded);
  EXPECT_FALSE(scene.Scene().scene.IsValid());  // ready, not built
  EXPECT_EQ(Engine::GameObject::Find("LaterRoot"), nullptr);
  EXPECT_EQ(Engine::SceneManagement::SceneManager::GetActiveScene(), before);
  auto activation = scene.Scene().ActivateAsync();
  ASSERT_TRUE(activation);
  // A second call returns the operation already under way, so the scene cannot be built twice.
  EXPECT_EQ(scene.Scene().ActivateAsync(), activation);  // once
  Frames(2);
  EXPECT_TRUE(activation->isDone());
  EXPECT_EQ(scene.Scene().scene.name(), "Later");
  EXPECT_EQ(Engine::SceneManagement::SceneManager::GetActiveScene().name(), "Later");
  EXPECT_NE(Engine::GameObject::Find("LaterRoot"), nullptr);
}

TEST_F(AddressablesTest, AudioFilesDecodeOrFailClearly) {
  fs::path wav = tmp.Path() / "tone.wav";
  // Writes two stereo frames of 16-bit samples, four values in all. Decoding divides by 32768, so
  // 16384 becomes 0.5 and -16384 becomes -0.5, with left and right alternating.
  std::string cmd = "python3 -c \"import wave,struct,sys; w=wave.open(sys.argv[1],'wb'); w.setnchannels(2); w.setsampwidth(2); "
                    "w.setframerate(8000); w.writeframes(struct.pack('<4h', 16384, -16384, 0, 32767)); w.close()\" '" +
                    wav.string() + "'";
  ASSERT_EQ(Tests::RunCommand(cmd).exitCode, 0);
  std::string bytes = Tests::ReadFileText(wav);
  auto clip = Engine::Assets::AudioClip::FromBytes("tone", bytes);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frequency(), 8000);
  ASSERT_EQ(clip->samples().size(), 4u);
  EXPECT_FLOAT_EQ(clip->samples()[0], 0.5f);
  EXPECT_FLOAT_EQ(clip->samples()[1], -0.5f);
  std::string ogg = EncodeOgg(2, 22050, 11025);
  auto vorbis = Engine::Assets::AudioClip::FromBytes("ogg", ogg);
  EXPECT_EQ(vorbis->encoding(), Engine::Assets::AudioEncoding::Ogg);
  EXPECT_EQ(vorbis->channels(), 2);
  EXPECT_EQ(vorbis->frequency(), 22050);
  EXPECT_EQ(vorbis->samplesPerChannel(), 11025);
  // Index 201 is the second channel of frame 100, where 0.5 * sin(10) is about -0.27. The first
  // channel would give 0.5 * sin(5), about -0.48, so swapped channels fall well outside the
  // tolerance that lossy coding needs.
  EXPECT_NEAR(vorbis->samples()[2 * 100 + 1], 0.5f * std::sin(0.05f * 100 * 2), 0.05f);
  // MP3 made by the lame encoder from one second of a 440 Hz mono tone.
  fs::path toneWav = tmp.Path() / "a440.wav", toneMp3 = tmp.Path() / "a440.mp3";
  std::string make = "python3 -c \"import wave,struct,math,sys; w=wave.open(sys.argv[1],'wb'); w.setnchannels(1); "
                     "w.setsampwidth(2); w.setframerate(22050); w.writeframes(b''.join(struct.pack('<h', "
                     "int(12000*math.sin(2*math.pi*440*i/22050))) for i in range(22050))); w.close()\" '" +
                     toneWav.string() + "' && lame --quiet -b 64 '" + toneWav.string() + "' '" + toneMp3.string() + "'";
  ASSERT_EQ(Tests::RunCommand(make).exitCode, 0);
  std::string mp3 = Tests::ReadFileText(toneMp3);
  auto mpeg = Engine::Assets::AudioClip::FromBytes("mp3", mp3);
  EXPECT_EQ(mpeg->encoding(), Engine::Assets::AudioEncoding::Mp3);
  EXPECT_EQ(mpeg->channels(), 1);
  EXPECT_EQ(mpeg->frequency(), 22050);
  EXPECT_NEAR(mpeg->length(), 1.0f, 0.1f);  // the encoder pads with up to a few frames
  float peak = 0;
  for (float v : mpeg->samples()) peak = std::max(peak, std::fabs(v));
  // The tone was written with an amplitude of 12000, about 0.37 of full scale. The margin allows
  // for lossy coding.
  EXPECT_NEAR(peak, 12000 / 32768.0f, 0.08f);
  // Cutting three bytes leaves five of the eight sample bytes that the header announces.
  std::string truncated = bytes.substr(0, bytes.size() - 3);
  // The literals with zero bytes are given an explicit length, because std::string would otherwise
  // stop at the first zero and test a shorter input. Each has at most a valid beginning, which
  // must not be enough to yield a clip.
  for (const std::string& bad : {truncated, std::string("RIFF\0\0\0\0WAVE", 12), std::string("plain text"),
                                 std::string("OggS\0\0rest", 10), ogg.substr(0, 60), std::string("ID3\3\0", 5)})
    EXPECT_THROW(Engine::Assets::AudioClip::FromBytes("bad", bad), Engine::Assets::AssetFormatError);
}

}  // namespace
}  // namespace Lumeko::Testing
