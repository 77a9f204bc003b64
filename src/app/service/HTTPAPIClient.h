#pragma once

#include "app/service/APIClient.h"

// The client that speaks HTTP to the own service: builds each request (`APIManager::getRequest`),
// adds the service headers, checks the status envelope of the answer and recovers from the
// service's token errors by renewing or redistributing the member's token (or re-activating the
// device) and sending the request again with the new token.
//
// One request gets at most three recoveries (counting those its renewal requests need in turn);
// a token error after that ends it with the try-again error.
class HTTPAPIClient : public APIClient {
  public:
    Operation send(const APIRequest& request, SuccessHandler suceess,
                   FailureHandler failer) override;
};
