/*
 * Builds the tip texts from one constant table with a row per language, and keeps a record of the
 * voices that are sounding. A text lookup goes through the language code to a per-column map,
 * while a voice path is put together from the same code without asking the table. Playing a voice
 * stores its player together with that player's play count, and later stops and finish callbacks
 * act only if both still fit. Since stopping a player may call back into this object, entries are
 * copied or looked up again around each stop.
 */
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/Download/SubAppDownloadTips.h"

#include <vector>

#include "GameEngine/Modules/Internal/Audio/AudioManager.h"
#include "GameEngine/Modules/Internal/Localization/Runtime/LocalizationHelper.h"

namespace Lumeko::Modules::SubAppSys {

namespace {

// Rows are filled by position and the fields share one type, so two swapped texts still compile. A
// row with a text left out would hold a null pointer, which must not reach the std::string built
// from it in Table.
struct Row {
  const char* lang;
  const char* downloading;
  const char* downloadFail;
  const char* noNet;
  const char* unEnough;
};

// The tips as the app ships them, languages in this order.
const Row kRows[] = {
    {"zh", "正在下载，请稍候。", "下载失败，稍后再试试吧!", "网络没有了，让爸爸妈妈来帮忙吧", "下载空间不足！"},
    {"zht", "正在下載，請稍候。", "下載失敗，稍後再試試吧!", "網路沒有了，讓爸爸媽媽來幫忙吧。", "下載空間不足！"},
    {"ja", "ダンロード中です。ちょっと待ってね。", "ダウンロードできませんでした。後でもう一度やってみてね。",
     "インターネットにつながっていません。おうちの人に聞いてみてね", "空き容量が足りないみたい。おうちの人に聞いてみてね"},
    {"ko", "다운로드 중입니다. 잠시 기다리세요.", "다운로드에 실패했습니다. 나중에 다시 시도하세요.",
     "인터넷이 연결되지 않습니다. 엄마 아빠에게 도움을 청하세요.", "저장 공간이 부족합니다!"},
    {"fr", "Téléchargement en cours, veuillez patienter.", "Le téléchargement a échoué, veuillez réessayer plus tard.",
     "Pas de connexion Internet, demandez de l'aide à votre père ou à votre mère.", "Mémoire disponible insuffisante !"},
    {"ru", "Выполняется загрузка, подожди.", "Сбой загрузки, повтори попытку позже.",
     "Подключение к Интернету отсутствует, попроси папу или маму помочь тебе.", "Недостаточно места для хранения данных!"},
    {"pt", "Baixando, aguarde.", "O download falhou; tente de novo mais tarde.", "Sem internet! Peça ajuda ao papai ou à mamãe.",
     "Sem espaço de armazenamento!"},
    {"es", "Descargando. Espera.", "La descarga falló. Vuelve a intentarlo más tarde.",
     "No hay Internet. Pide ayuda a tu papá o tu mamá.", "¡No hay suficiente espacio disponible!"},
    {"ar", "جارٍ التنزيل، يُرجى الانتظار.", "فشل التنزيل، يُرجى إعادة المحاولة لاحقًا.",
     "لا يوجد اتصال بالإنترنت، يرجى طلب المساعدة من والدك أو والدتك.", "لا توجد مساحة كافية للتخزين!"},
    {"id", "Sedang mengunduh, silakan menunggu.", "Unduhan gagal, coba lagi nanti.",
     "Tidak ada internet, ayo minta tolong ayah atau ibumu.", "Kapasitas data tidak cukup"},
    {"th", "กำลังดาวน์โหลด กรุณารอสักครู่", "การดาวน์โหลดล้มเหลว กรุณาลองอีกครั้งในภายหลัง",
     "หากไม่มีอินเทอร์เน็ต ให้แจ้งผู้ปกครองเพื่อช่วยเหลือ", "พื้นที่ในการจัดเก็บไม่เพียงพอ!"},
    {"vi", "Đang tải về, vui lòng đợi.", "Tải về không thành công, vui lòng thử lại sau.",
     "Không có internet, hãy nhờ bố hoặc mẹ em giúp.", "Không có đủ bộ nhớ!"},
    {"de", "Wird heruntergeladen, bitte warten.", "Download fehlgeschlagen, bitte versuche es später noch einmal.",
     "Kein Internet, bitte frag deinen Vater oder deine Mutter um Hilfe.", "Nicht genügend Speicherplatz vorhanden!"},
    {"tr", "İndiriliyor, lütfen bekleyin.", "İndirme başarısız, lütfen daha sonra tekrar deneyin.",
     "İnternet yok, lütfen babanızdan veya annenizden yardım isteyin.", "Mevcut depolama alanı yetersiz!"},
    {"it", "Scaricamento in corso, attendere prego.", "Download fallito, riprova più tarti.",
     "Connessione assente, chiedi a tuo papà o a tua mamma di aiutarti.", "Spazio disponibile insufficiente!"},
    {"pl", "Pobieranie trwa. Poczekaj proszę.", "Pobieranie się nie powiodło. Spróbuj ponownie później.",
     "Brak Internetu, poproś o pomoc mamę lub tatę.", "Niewystarczająca ilość pamięci!"},
    {"ms", "Sedang memuat turun, sila tunggu.", "Muat turun gagal, sila cuba lagi kemudian.",
     "Anda tidak disambungkan ke Internet, sila minta bantuan Ayah atau Ibu.", "Ruang storan tidak mencukupi!"},
    {"en", "Downloading, please wait.", "Download failed, please try again later.",
     "No internet, please ask your dad or mom for help.", "Insufficient storage available!"},
};

// The member pointer picks the column, so one loop serves the four tips. emplace keeps the first
// entry, so a second row with the same language would be ignored.
SubAppDownloadTips::Texts Table(const char* Row::*column) {
  SubAppDownloadTips::Texts t;
  for (const Row& r : kRows) t.emplace(r.lang, r.*column);
  return t;
}

// Filled once, before the first use of the class.
const SubAppDownloadTips::Texts& DownloadFailTips() {
  // Built on the first call and then shared by the instances; the returned reference stays valid
  // between calls.
  static const auto t = Table(&Row::downloadFail);
  return t;
}
const SubAppDownloadTips::Texts& NoNetTips() {
  static const auto t = Table(&Row::noNet);
  return t;
}
const SubAppDownloadTips::Texts& UnEnoughTips() {
  static const auto t = Table(&Row::unEnough);
  return t;
}

}  // namespace

// Each instance gets its own copy of this column, so a change to the public downloadingTips
// affects that object alone.
SubAppDownloadTips::SubAppDownloadTips() : downloadingTips(Table(&Row::downloading)) {}

// A given code is returned as it is, without formatting. "FR" would therefore miss the "fr" row
// and get the English text, while its voice path would end in "FR.mp3".
std::string SubAppDownloadTips::LanguageCode(const std::string& lang) {
  if (!lang.empty()) return lang;
  return Localization::LocalizationHelper::FormatCode(Localization::LocalizationHelper::Code);
}

// The second lookup is checked too, because the public downloadingTips can be changed until it has
// no "en" entry; the result is then an empty string.
std::string SubAppDownloadTips::Text(const Texts& table, const std::string& lang) const {
  auto it = table.find(LanguageCode(lang));
  if (it != table.end()) return it->second;
  auto en = table.find("en");
  return en == table.end() ? std::string() : en->second;
}

// For example, prefix "downfail-" with "fr" gives
// "Assets/GameEngine/Framework/Audio/Voice/downfail-fr.mp3".
std::string SubAppDownloadTips::VoicePath(const char* prefix, const std::string& lang) const {
  return std::string(AudioPrefix) + prefix + LanguageCode(lang) + ".mp3";
}

std::string SubAppDownloadTips::DownloadingSndPath(const std::string& lang) const { return VoicePath("downloading-", lang); }
std::string SubAppDownloadTips::DownloadFailSndPath(const std::string& lang) const { return VoicePath("downfail-", lang); }
std::string SubAppDownloadTips::NoNetWorkSndPath(const std::string& lang) const { return VoicePath("nowifi-", lang); }
std::string SubAppDownloadTips::UnEnoughSndPath(const std::string& lang) const { return VoicePath("unenough-", lang); }
std::string SubAppDownloadTips::DownloadingWord(const std::string& lang) const { return Text(downloadingTips, lang); }
std::string SubAppDownloadTips::DownloadFailWord(const std::string& lang) const { return Text(DownloadFailTips(), lang); }
std::string SubAppDownloadTips::NoNetWorkWord(const std::string& lang) const { return Text(NoNetTips(), lang); }
std::string SubAppDownloadTips::UnEnoughWord(const std::string& lang) const { return Text(UnEnoughTips(), lang); }

// The key is recorded only once a player exists, so each early return leaves it free for a later
// attempt.
void SubAppDownloadTips::PlayTipSound(const std::string& key) {
  if (IsSoundPlaying(key) || IsSoundLock(key)) return;
  auto* audio = Audio::AudioManager::Instance();
  if (!audio) return;
  auto clip = audio->GetAudioClip(key, false, "", false, Audio::AudioManager::LoadType::Follow);
  if (!clip) return;
  Audio::AudioPlay* player = audio->PlaySound(clip, 1, -1, -1, 0, 0);
  if (!player) return;
  // The count tells this play from a later one on the same player, which the handle alone could
  // not do.
  const unsigned play = player->playCount();
  sounds_[key] = Playing{Engine::Handle<Audio::AudioPlay>(player), play};
  // The callback must not keep this object alive. If the object is not owned by a shared_ptr, this
  // pointer is empty and the callback does nothing, so the key stays held until it is stopped or
  // cleared.
  std::weak_ptr<SubAppDownloadTips> weak = weak_from_this();
  Engine::Handle<Audio::AudioPlay> handle(player);
  player->SetFinishCallback(
      [weak, key, handle, play] {
        auto self = weak.lock();
        if (!self) return;
        // If the key was recorded with count 3, forgotten, and played again with count 4, the
        // callback of play 3 finds 4 and leaves the entry. On a match, false is passed because the
        // clip has ended and only the entry has to go.
        auto it = self->sounds_.find(key);
        // Only the play that set this callback is forgotten.
        if (it != self->sounds_.end() && it->second.player == handle && it->second.play == play) self->StopTipSound(key, false);
      },
      true);
}

// The entry is copied and erased before the player is stopped, so a finish callback run by Stop
// finds nothing to forget. A player whose count has moved on is left alone, as it is now sounding
// something else.
void SubAppDownloadTips::StopTipSound(const std::string& key, bool isStop) {
  auto it = sounds_.find(key);
  if (it == sounds_.end()) return;
  Playing playing = it->second;
  sounds_.erase(it);
  if (!isStop) return;
  Audio::AudioPlay* player = playing.player.Get();
  if (player && player->playCount() == playing.play) player->Stop(true);
}

// The keys are collected first because a finish callback run by Stop may erase entries, which
// would break a loop over the map itself. Locks are not touched.
void SubAppDownloadTips::StopTipAllSound() {
  std::vector<std::string> keys;
  for (const auto& [key, playing] : sounds_) keys.push_back(key);
  for (const auto& key : keys) {
    auto it = sounds_.find(key);
    if (it == sounds_.end()) continue;
    // A copy, since the entry may be erased while Stop runs.
    Playing playing = it->second;
    Audio::AudioPlay* player = playing.player.Get();
    if (player && player->playCount() == playing.play) player->Stop(true);
  }
  // Removes what no callback has erased, such as entries whose player is gone or has started
  // another play.
  sounds_.clear();
}

// Voices already sounding run on, and their callbacks later find no entry. Their keys are free at
// once, so the same tip can be started again over the old one.
void SubAppDownloadTips::Dispose() {
  sounds_.clear();
  SoundLocks.clear();
  soundHandle_ = {};
}

// The map is a snapshot; changes to it take effect only when it is handed to SetSoundHandles. A
// pointer in it may be null although its key is still held.
SubAppDownloadTips::Players SubAppDownloadTips::SoundHandles() const {
  Players out;
  for (const auto& [key, playing] : sounds_) out.emplace(key, playing.player.Get());
  return out;
}

// Replaces the whole record without stopping the players dropped from it. A key with a null player
// still counts as playing, because IsSoundPlaying looks at the key alone. No finish callback is
// set here, so an entry ends by itself only if an earlier PlayTipSound set one for the same player
// and count.
void SubAppDownloadTips::SetSoundHandles(const Players& players) {
  sounds_.clear();
  for (const auto& [key, player] : players)
    sounds_[key] = Playing{Engine::Handle<Audio::AudioPlay>(player), player ? player->playCount() : 0};
}

}  // namespace Lumeko::Modules::SubAppSys
