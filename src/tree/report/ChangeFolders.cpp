#include "tree/report/ChangeFolders.h"

#include "tree/report/FolderTree.h"

namespace zemlo {
namespace {

constexpr std::string_view CURRENT_FOLDER = ".";

// Whether the file lies beneath the folder row, as the tree's folder rows count it.
bool isBeneath(std::string_view file, std::string_view folder, bool pathsNamed) {
    if (folder == CURRENT_FOLDER && !pathsNamed)
        return true;
    if (file == folder)
        return true;
    if (folder.ends_with('/'))
        return file.starts_with(folder);
    return file.size() > folder.size() && file.starts_with(folder) && file[folder.size()] == '/';
}

} // namespace

std::vector<ChangeFolder> changeFolders(const ChangeReport& report,
                                        const ReportSettings& settings) {
    if (!settings.byDirDepth)
        return {};
    // The folders are those of the tree's report over the files of either version, each
    // file counted as it is after the change, or before it when it is gone.
    TreeReport files;
    files.files.reserve(report.files.size());
    for (const ChangedFile& file : report.files) {
        const BufferCounts& counts =
            file.change == FileChange::Removed ? file.lines.before : file.lines.after;
        files.files.push_back({file.path, file.mode, {counts.lines, counts.messages, 0}});
        files.totals.of(file.mode).add(files.files.back().counts);
    }
    const FolderTree tree = folderTree(files, settings);
    std::vector<ChangeFolder> folders;
    for (const TreeEntry& entry : treeOrder(tree, files, false)) {
        if (entry.folder == nullptr)
            continue;
        ChangeFolder folder{entry.folder->path, entry.folder->depth, {}, {}};
        for (const ChangedFile& file : report.files) {
            if (isBeneath(file.path, folder.path, !settings.paths.empty()))
                (file.mode == SourceMode::CFamily ? folder.cFamily : folder.assembler).add(file);
        }
        folders.push_back(std::move(folder));
    }
    return folders;
}

} // namespace zemlo
