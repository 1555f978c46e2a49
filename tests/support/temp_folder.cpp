/*
 * Makes a uniquely named folder when the object is built and deletes its whole tree when the
 * object dies.
 */
#include "support/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace testsupport {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string root = base && base[0] ? base : std::filesystem::current_path().string();
  std::string pattern = root + "/quillrun-test-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed under " + root);
  path_ = buf.data();
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Tests may leave read-only folders behind; give them back write access so removal works.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // chmod follows links, so a link to a folder elsewhere must not be touched.
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
