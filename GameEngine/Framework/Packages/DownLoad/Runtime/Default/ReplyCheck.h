// What a body reply says about the entity whose bytes a download keeps: every 200 and 206 is judged
// here, against what the probe and the resume state recorded, before a byte of it is stored.
//
// An entity is named by the strong tag the server gave (none when it gave none, a weak one or one too
// long for If-Range) and its length (-1 when not announced). A reply names its own by its strong tag
// and its length: the Content-Length of a 200, the Content-Range total of a 206. Where either side
// says nothing, that part is not compared; a 206 must give its total, though.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Net/HttpHeaders.h"

namespace Lumeko::DownLoad::Default {

struct Entity {
  std::optional<std::string> strongTag;
  std::int64_t size = -1;
};

// Both ends included.
struct AskedRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

enum class ReplyVerdict {
  Range,        // a 206 of the entity with exactly the range asked for
  WholeEntity,  // a 200: the whole of `entity`, the expected one or another (`sameEntity`)
  OtherEntity,  // a 206 of another entity: the kept bytes are of no use
  PastTheEnd,   // a 416 to a range: the kept bytes reach past the entity's end
  WrongRange,   // a 206 of another range, with no readable total, or to a request for no range
  BadStatus,    // any other status
};

struct ReplyCheck {
  ReplyVerdict verdict = ReplyVerdict::BadStatus;
  // WholeEntity: the entity the body is; its size is the expected one when the reply gives none.
  Entity entity;
  bool sameEntity = false;

  static ReplyCheck Of(long status, const Engine::Net::HttpHeaders& headers, const Entity& expected,
                       std::optional<AskedRange> asked);
};

}  // namespace Lumeko::DownLoad::Default
