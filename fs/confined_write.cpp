#include "fs/confined_write.h"

#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "fs/disk_fs.h"
#include "fs/vault_path.h"

namespace tavrik {

FsResult<void> write_confined(Fs& fs, std::string_view path, std::string_view bytes) {
    if (auto bad = refuse_control_characters(path); !bad) return bad;
    // A remote vault records each change as it writes it: its own write, which is confined too.
    auto disk = fs.as_remote() ? std::nullopt : fs.disk_path(path);
    if (!disk) return fs.write(path, bytes);
    if (auto confined = prepare_confined(fs.root(), *disk); !confined) return confined;
    return atomic_write(*disk, bytes);
}

FsResult<void> append_confined(Fs& fs, std::string_view path, std::string_view bytes) {
    if (auto bad = refuse_control_characters(path); !bad) return bad;
    auto disk = fs.as_remote() ? std::nullopt : fs.disk_path(path);
    if (!disk) return fs.append(path, bytes);
    if (auto confined = prepare_confined(fs.root(), *disk); !confined) return confined;
    return append_disk_file(*disk, bytes);
}

}  // namespace tavrik
