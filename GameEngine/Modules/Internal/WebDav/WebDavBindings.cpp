// The script-visible members of the WebDAV and FTP client. Paths cross as texts; AddDpeth takes a host
// request object that scripts never hold, so it stays host-side.
#include "GameEngine/Modules/Internal/WebDav/WebDavBindings.h"

#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/WebDav/WebDavClient.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Modules::WebDav {

namespace {
using C = WebDavClient;
using R = Engine::Async::Task<C::Result>;

// Exists to take the path as a string; it becomes a filesystem path in the call. The remaining
// arguments are moved on, as this function owns its copies.
R UploadFile(std::string path, std::string url, std::string user, std::string password) {
  return C::UploadFileAsync(path, std::move(url), std::move(user), std::move(password));
}
R UploadDirectory(std::string path, std::string url, std::vector<std::string> exclude, std::string user,
                  std::string password) {
  return C::UploadDirectoryAsync(path, std::move(url), std::move(exclude), std::move(user), std::move(password));
}
R Download(std::string url, std::string path) { return C::DownloadFile(std::move(url), path); }
// Gives scripts nothing to wait on: progress and the outcome arrive through the callback.
void DownloadFtp(std::string url, std::string path, C::FtpProgress callback) { C::DownloadFtpFile(url, path, std::move(callback)); }
// This and the next two getters wrap class constants, so that StaticProperty can be handed a
// function.
std::string PropFind() { return C::HttpMethodPropFind; }
std::string MkCol() { return C::HttpMethodMkCol; }
int Depth() { return C::RecursiveDepth; }
}  // namespace

void RegisterWebDavBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // Success and ErrorMessage are read as properties, without a call. After GetContentFromUrl a
    // script finds the fetched text in ErrorMessage.
    Bind<C::Result>("Lumeko.Modules.WebDav.WebDavClient.Result")
        .Property("Success", &C::Result::Success)
        .Property("ErrorMessage", &C::Result::ErrorMessage)
        .StaticMethod("Succeed", &C::Result::Succeed)
        .StaticMethod("Failed", &C::Result::Failed);
    // The extra values after MakeCol, GetFtpListDirectory and DownloadFtpFile repeat the default
    // arguments of the C++ declarations, since a function pointer does not carry them; a changed
    // default must be changed in both places. MakeCol expects a finished authorization value,
    // which scripts get from GetAuth, not a user and a password.
    Bind<C>("Lumeko.Modules.WebDav.WebDavClient")
        .StaticMethod("UploadFileAsync", &UploadFile)
        .StaticMethod("UploadDirectoryAsync", &UploadDirectory)
        .StaticMethod("DeleteAsync", &C::DeleteAsync)
        .StaticMethod("MakeCol", &C::MakeCol, true)
        .StaticMethod("GetFileFromUrl", &C::GetFileFromUrl)
        .StaticMethod("DownloadFile", &Download)
        .StaticMethod("GetContentFromUrl", &C::GetContentFromUrl)
        .StaticMethod("GetAuth", &C::GetAuth)
        .StaticMethod("GetFtpListDirectory", &C::GetFtpListDirectory, true)
        .StaticMethod("DownloadFtpFile", &DownloadFtp, C::FtpProgress{})
        .StaticMethod("test", &C::test)
        .StaticProperty("HttpMethodPropFind", &PropFind)
        .StaticProperty("HttpMethodMkCol", &MkCol)
        .StaticProperty("RecursiveDepth", &Depth);
  });
}

}  // namespace Lumeko::Modules::WebDav
