#pragma once
#include <string>
#include <string_view>
#include <vector>

// The build list (scenes/catalogue.json): scene names in build-index order.
class SceneCatalogue {
public:
    // Reads {"scenes": ["Main Menu", ...]}; false with err naming the fault.
    bool load(const std::string& file, std::string& err);
    // The same from the file's text; file only names it in messages.
    bool parse(const std::string& text, const std::string& file, std::string& err);

    const std::vector<std::string>& names() const { return names_; }
    size_t size() const { return names_.size(); }
    // -1 when the name is not in the list.
    int index_of(std::string_view name) const;
    // Empty when the index is out of range.
    const std::string& name_of(int index) const;

private:
    std::vector<std::string> names_;
};
