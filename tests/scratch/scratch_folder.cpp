#include "tests/scratch/scratch_folder.hpp"

#include <stdexcept>
#include <stdlib.h>

namespace tests {

ScratchFolder::ScratchFolder(const std::string& name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("hgcdemo-" + name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder from " + pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;  // a destructor must not throw; what cannot go is left
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace tests
