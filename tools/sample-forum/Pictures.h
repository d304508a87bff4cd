#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace sample_forum {

struct Picture {
    std::string contentType;
    std::string bytes;
};

// The forum's attachments, smileys and avatars. Pictures named by the sample data are drawn on first request
// (a colour from the path, a size from a "_WxH" suffix, otherwise 480 x 360), so nothing large sits in the
// repository; uploaded pictures are kept as they were sent.
class Pictures {
public:
    // Makes a path (without the leading "/") one the server answers.
    void declare(const std::string& path);
    void store(const std::string& path, Picture picture);
    void clearStored();
    std::optional<Picture> find(const std::string& path);
    bool known(const std::string& path);

    // A JPEG or PNG ("jpeg" / "png") of the given size drawn from a seed; empty on failure.
    static std::string draw(int width, int height, unsigned seed, const char* format);
    // The pixel size written in a JPEG's frame header or a PNG's header; nullopt for anything else.
    static std::optional<std::pair<int, int>> dimensions(const std::string& bytes);

private:
    std::mutex mutex_;
    std::map<std::string, std::optional<Picture>> declared_; // nullopt until first drawn
    std::map<std::string, Picture> stored_;
};

} // namespace sample_forum
