#pragma once

#include "Classes/ZBLibrary/Managers/NetworkHeader.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

// One picture of a thread (a plain record, never a row).
class PostImage : public NetworkBean {
public:
    PostImage() = default;
    // Reads the forum's JSON object; a missing key (or a value that is no object at all) leaves the field empty.
    static std::shared_ptr<PostImage> initWithDict(const nlohmann::ordered_json& dict);
    nlohmann::ordered_json toJSON() const override;

    const std::string& aid() const { return aid_; }
    void setAid(std::string v) { aid_ = std::move(v); }
    const std::string& filename() const { return filename_; }
    void setFilename(std::string v) { filename_ = std::move(v); }
    const std::string& filesize() const { return filesize_; }
    void setFilesize(std::string v) { filesize_ = std::move(v); }
    const std::string& url() const { return url_; }
    void setUrl(std::string v) { url_ = std::move(v); }
    const std::string& dateline() const { return dateline_; }
    void setDateline(std::string v) { dateline_ = std::move(v); }

private:
    std::string aid_;
    std::string filename_;
    std::string filesize_;
    std::string url_;
    std::string dateline_;
};

using PostImagePtr = std::shared_ptr<PostImage>;
