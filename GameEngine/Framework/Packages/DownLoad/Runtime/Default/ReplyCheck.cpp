/*
 * Turns a reply's status and headers into a verdict on whether its body fits the bytes already
 * kept. The reply's strong tag is worked out first, then 200, 416 and 206 are handled in turn;
 * other statuses keep the default BadStatus.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ReplyCheck.h"

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/BodyStream.h"

namespace Lumeko::DownLoad::Default {

namespace {

// An unknown side never counts as a difference.
bool Differ(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a && b && *a != *b;
}

bool Differ(std::int64_t a, std::int64_t b) {
  return a >= 0 && b >= 0 && a != b;
}

}  // namespace

ReplyCheck ReplyCheck::Of(long status, const Engine::Net::HttpHeaders& headers, const Entity& expected,
                          std::optional<AskedRange> asked) {
  ReplyCheck r;
  const std::string tag = headers.ETag();
  const std::optional<std::string> replyTag = IsUsableStrongTag(tag) ? std::optional(tag) : std::nullopt;
  if (status == 200) {
    const std::int64_t length = headers.ContentLength().value_or(-1);
    r.verdict = ReplyVerdict::WholeEntity;
    r.sameEntity = !Differ(replyTag, expected.strongTag) && !Differ(length, expected.size);
    // Expected values fill gaps only if nothing contradicts them: no tag and length 500 against an
    // expected 800 gives an entity of size 500 without a tag.
    r.entity.strongTag = replyTag ? replyTag : r.sameEntity ? expected.strongTag : std::nullopt;
    r.entity.size = length >= 0 ? length : r.sameEntity ? expected.size : -1;
    return r;
  }
  // A 416 when no range was asked for falls through to BadStatus.
  if (status == 416 && asked) {
    r.verdict = ReplyVerdict::PastTheEnd;
    return r;
  }
  if (status != 206) return r;
  const auto range = headers.GetContentRange();
  if (!asked || !range || range->total < 0) {
    r.verdict = ReplyVerdict::WrongRange;
  } else if (Differ(replyTag, expected.strongTag) || Differ(range->total, expected.size)) {
    r.verdict = ReplyVerdict::OtherEntity;
  } else if (range->first != asked->first || range->last != asked->last || range->total != expected.size) {
    // An expected size of -1 passes the entity test but never equals a total, so it ends here.
    r.verdict = ReplyVerdict::WrongRange;
  } else {
    r.verdict = ReplyVerdict::Range;
  }
  return r;
}

}  // namespace Lumeko::DownLoad::Default
