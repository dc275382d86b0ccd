/*
 * Fills the two static manager pointers of Request with newly made instances, HTTP first, then the
 * relayed one; running Execute again replaces both with fresh managers.
 */
#include "GameEngine/Framework/Packages/Net/Runtime/Bootstrapper.h"

#include "GameEngine/Framework/Packages/Net/Runtime/Default/HttpRequestManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Default/LKServerRequestManager.h"
#include "GameEngine/Framework/Packages/Net/Runtime/Request.h"

namespace Lumeko::Net {

void Bootstrapper::Execute() {
  Request::_httpReqMan = std::make_shared<Default::HttpRequestManager>();
  Request::_lkSvrReqMan = std::make_shared<Default::LKServerRequestManager>();
}

}  // namespace Lumeko::Net
