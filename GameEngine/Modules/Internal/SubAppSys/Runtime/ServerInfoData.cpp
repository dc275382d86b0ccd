/*
 * Sends GET requests for scripts, turning a JSON object of parameters into query texts and the
 * answer back into JSON text. RequestAsync wraps RequestForSuccess, which parses through
 * ReadParameters, awaits the request and fills a ServerResult. That result starts as (false, "")
 * and is changed only after a good response, so each early exit reports failure. No state is kept
 * between calls.
 */
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/ServerInfoData.h"

#include <exception>
#include <stdexcept>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Request.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Util/JsonFailure.h"

namespace Lumeko::Modules::SubAppSys {

namespace {

std::shared_ptr<Log::ILog> Logger() { return Log::LogManager::GetTypeLogger("Lumeko.Modules.SubAppSys.ServerInfoData"); }

// The parameters as texts: texts as they are, other values as their JSON text.
std::optional<Net::StringMap> ReadParameters(const std::string& info) {
  try {
    LKJsonObject tree = LKJson::DeserializeWithoutWrapper(info);
    const LKJsonMap* map = tree.AsDictionary();
    if (!map) throw std::invalid_argument("the parameters are no JSON object");
    Net::StringMap query;
    for (const auto& e : *map) {
      // Null becomes an empty text rather than dropping the key. For {"a":null,"b":"x","c":[1,2]}
      // the query gets a as "", b as x without quotes, and c as the JSON text of the list.
      if (e.value.IsNull()) query.emplace_back(e.key, "");
      else if (auto s = e.value.StringPtr()) query.emplace_back(e.key, *s);
      else if (e.value.IsList()) query.emplace_back(e.key, e.value.ToString());
      else query.emplace_back(e.key, e.value.AsString().value_or(""));
    }
    return query;
  } catch (const std::exception& e) {
    // Malformed JSON and the non-object case above both end here, and the caller then sends no
    // request.
    Lumeko::SubAppSys::LogJsonFailure(*Logger(), e);
    return std::nullopt;
  }
}

}  // namespace

Engine::Async::Task<ServerResult> ServerInfoData::RequestForSuccess(std::string url, std::optional<std::string> info) {
  ServerResult result;
  if (url.empty() || !info) co_return result;
  auto query = ReadParameters(*info);
  if (!query) co_return result;
  auto response = co_await Net::Request::LKServerGetAsync(url, *query, std::nullopt, 10.0f);
  if (!response || response->Exception()) co_return result;
  auto value = response->Result();
  result.Success = true;
  // A response without a value still counts as success and gives the text "null", so a script can
  // parse the result either way.
  result.Result = value ? LKJson::Serialize(*value) : "null";
  co_return result;
}

Engine::Async::Task<bool> ServerInfoData::RequestAsync(std::string url, std::optional<std::string> info, Callback callback) {
  ServerResult result;
  try {
    result = co_await RequestForSuccess(std::move(url), std::move(info));
  } catch (const std::exception& e) {
    // An argument the request layer refuses (no absolute address) is a failed request for the script.
    Logger()->Error("server request refused", e);
  }
  // Reached after a failure too, with false and "", so a script that gave a callback is answered
  // for a refused request as well. It stands outside the try block so that the callback's own
  // error is not logged as a refused request.
  if (callback) callback(result.Success, result.Result);
  co_return result.Success;
}

}  // namespace Lumeko::Modules::SubAppSys
