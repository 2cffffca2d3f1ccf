#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ads {

// What the game sends with every ad-unit network load: the devices that must
// get test ads and whether the ad is for a child-directed audience.
class AdRequest {
public:
    class Builder {
    public:
        Builder& addTestDevice(std::string deviceId) {
            testDevices_.push_back(std::move(deviceId));
            return *this;
        }
        Builder& tagForChildDirectedTreatment(bool childDirected) {
            childDirected_ = childDirected;
            return *this;
        }
        AdRequest build() const {
            AdRequest request;
            request.testDevices_ = testDevices_;
            request.childDirected_ = childDirected_;
            return request;
        }

    private:
        std::vector<std::string> testDevices_;
        std::optional<bool> childDirected_;
    };

    const std::vector<std::string>& testDevices() const { return testDevices_; }
    bool isTestRequest() const { return !testDevices_.empty(); }
    // Unset when the builder never tagged the request.
    std::optional<bool> childDirectedTreatment() const { return childDirected_; }

private:
    std::vector<std::string> testDevices_;
    std::optional<bool> childDirected_;
};

} // namespace ads
