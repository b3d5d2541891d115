// Every picture a layout or the client's code names is in the program's
// ResCfg, decodes, and holds the part a descriptor cuts from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <vexor/gfx/image_cache.h>
#include <vexor/gfx/image_descriptor.h>

namespace {

namespace fs = std::filesystem;

struct PictureReference {
  std::string where;     // file the name was found in
  std::string file;      // relative to ResCfg
  std::string source;    // "l,t,r,b" or empty
  int strip = 0;         // the cell count of an <i name n i> tag, else 0
};

std::string ReadPictureSourceText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names of the user's own files that code builds beside the resources.
bool IsUserPictureName(const std::string& name) { return name == "watermark.png"; }

void CollectPictureNames(const fs::path& path, std::vector<PictureReference>& found) {
  const std::string text = ReadPictureSourceText(path);
  const std::string where = path.filename().string();
  // A descriptor: file='name' up to the end of its quoted value.
  static const std::regex descriptor(R"(file='([A-Za-z0-9_/.]+\.(?:png|jpg))'([^"]*))");
  static const std::regex source(R"(source='([0-9]+,[0-9]+,[0-9]+,[0-9]+)')");
  for (std::sregex_iterator it(text.begin(), text.end(), descriptor), end; it != end; ++it) {
    PictureReference ref{where, (*it)[1], "", 0};
    std::smatch part;
    const std::string rest = (*it)[2];
    if (std::regex_search(rest, part, source)) ref.source = part[1];
    found.push_back(ref);
  }
  // A bare name as a whole attribute value or string literal.
  static const std::regex bare(R"re("(?:ResCfg/)?([A-Za-z0-9_/]+\.png)")re");
  for (std::sregex_iterator it(text.begin(), text.end(), bare), end; it != end; ++it) {
    if (!IsUserPictureName((*it)[1])) found.push_back(PictureReference{where, (*it)[1], "", 0});
  }
  // The HTML-lite picture tag: <i name cells index>.
  static const std::regex tag(R"(<i ([A-Za-z0-9_/]+\.png) ([0-9]+))");
  for (std::sregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it) {
    found.push_back(PictureReference{where, (*it)[1], "", std::stoi((*it)[2])});
  }
}

std::vector<PictureReference> AllPictureReferences(const fs::path& frontdesk) {
  std::vector<PictureReference> found;
  for (const auto& entry : fs::recursive_directory_iterator(frontdesk)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& path = entry.path();
    const std::string relative = fs::relative(path, frontdesk).string();
    // Test code (every area's tests/ folder, the shared fixtures, the kit)
    // names pictures of its own.
    if (relative.rfind("tests/", 0) == 0 || relative.find("/tests/") != std::string::npos ||
        relative.rfind("testkit/", 0) == 0 || relative.rfind("imagegen/", 0) == 0)
      continue;
    const std::string ext = path.extension().string();
    if (ext == ".xml" || ext == ".cpp" || ext == ".h") CollectPictureNames(path, found);
  }
  return found;
}

bool PictureSourceFits(const std::string& source, int width, int height) {
  int l = 0, t = 0, r = 0, b = 0;
  if (std::sscanf(source.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4) return false;
  return l >= 0 && t >= 0 && r > l && b > t && r <= width && b <= height;
}

TEST(FrontdeskResourcePictures, EveryNamedPictureResolvesAndHoldsItsParts) {
  const std::vector<PictureReference> references = AllPictureReferences(FRONTDESK_SOURCE_DIR);
  std::set<std::string> names;
  for (const PictureReference& ref : references) names.insert(ref.file);
  ASSERT_GT(names.size(), 90u) << "the walk found too few picture names to be complete";

  vexgfx::ImageCache cache(std::string(FRONTDESK_PROGRAM_DIR) + "ResCfg/");
  for (const PictureReference& ref : references) {
    int32_t width = 0, height = 0;
    if (!cache.ImageSize(ref.file, &width, &height)) {
      ADD_FAILURE() << ref.where << " names " << ref.file << ", which the program's ResCfg does not hold";
      continue;
    }
    if (!ref.source.empty()) {
      EXPECT_TRUE(PictureSourceFits(ref.source, width, height))
          << ref.where << " cuts " << ref.source << " from " << ref.file << " of " << width << "x" << height;
    }
    if (ref.strip > 0) {
      EXPECT_EQ(width % ref.strip, 0) << ref.where << " splits " << ref.file << " into " << ref.strip << " cells";
    }
  }
}

// Alpha summed over the picture's halves: top, bottom, left, right.
struct PictureHalfMass {
  double top = 0, bottom = 0, left = 0, right = 0;
};

PictureHalfMass PictureMassOf(const std::string& file) {
  vexgfx::ImageCache cache(std::string(FRONTDESK_PROGRAM_DIR) + "ResCfg/");
  PictureHalfMass mass;
  auto picture = cache.Find(file);
  if (!picture) return mass;
  const int w = picture->Width(), h = picture->Height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double alpha = (picture->GetPixel(x, y) >> 24) / 255.0;
      (2 * y < h ? mass.top : mass.bottom) += alpha;
      (2 * x < w ? mass.left : mass.right) += alpha;
    }
  }
  return mass;
}

// The tree rows' expanders: an open group's points down (its wide side at
// the top), a closed one's to the right (its wide side at the left). The
// event type picker shows its "open" expander on a folded row (the one a
// click opens) and its "close" one on an opened row.
TEST(FrontdeskResourcePictures, TreeExpandersPointDownWhenOpenAndRightWhenClosed) {
  for (const auto& [open, closed] : {std::pair{"GROUP_OPEN_ICON.png", "GROUP_CLOSE_ICON.png"},
                                     {"GROUP_REF_OPEN_ICON2.png", "GROUP_REF_CLOSE_ICON2.png"},
                                     {"TEMP_CLOSE_ICON.png", "TEMP_OPEN_ICON.png"}}) {
    const PictureHalfMass down = PictureMassOf(open), right = PictureMassOf(closed);
    EXPECT_GT(down.top, 1.5 * down.bottom) << open;
    EXPECT_NEAR(down.left, down.right, 0.15 * (down.left + down.right)) << open;
    EXPECT_GT(right.left, 1.5 * right.right) << closed;
    EXPECT_NEAR(right.top, right.bottom, 0.15 * (right.top + right.bottom)) << closed;
  }
}

}  // namespace
