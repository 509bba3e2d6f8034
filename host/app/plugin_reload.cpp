/*
 * Drives a reload as steps taken between frames: a settled change leads to a memory copy, the copy
 * to a child check, and a passed check to loading that same copy. beforeFrame() polls the watch
 * and the check and returns at once while the child runs. start() must have succeeded first, since
 * beforeFrame() uses watch_ unchecked.
 */
#include "host/app/plugin_reload.h"

#include <cmath>
#include <utility>

namespace {

std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `text` with each `from` in it given as `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

PluginReload::PluginReload(std::string pluginPath, std::string shownPath, std::vector<std::string> checkCommand,
                           std::function<void(const std::string&)> say)
    : pluginPath_(std::move(pluginPath)),
      shownPath_(std::move(shownPath)),
      fileName_(fileNameOf(shownPath_)),
      checkCommand_(std::move(checkCommand)),
      say_(std::move(say))
{}

bool PluginReload::start(std::string* error)
{
    watch_ = FileWatch::start(pluginPath_, error);
    return watch_ != nullptr;
}

bool PluginReload::beforeFrame(ModelerHost& host, FrameSurface& surface)
{
    // settled() stands first so that it is asked on each call, even when changed_ is already true.
    changed_ = watch_->settled() || changed_;
    switch (check_.poll()) {
    case PluginCheck::State::Running: return false;
    case PluginCheck::State::Passed: return replace(host, surface);
    case PluginCheck::State::Failed:
        // The child knows the plug-in by its /proc path; the user should read the path they gave.
        refuse(surface, replaced(check_.reason(), copy_.procPath(), shownPath_));
        return false;
    case PluginCheck::State::Idle: break;
    }
    if (changed_) {
        changed_ = false;
        beginCheck(surface);
    }
    return false;
}

void PluginReload::beginCheck(FrameSurface& surface)
{
    began_ = std::chrono::steady_clock::now();
    std::string error;
    if (!MemoryCopy::make(pluginPath_, &copy_, &error)) {
        refuse(surface, error);
        return;
    }
    std::vector<std::string> command = checkCommand_;
    command.push_back(copy_.procPath());
    // The copy's descriptor goes along because the path in the command refers to it by number.
    if (!check_.start(command, copy_.fd())) {
        refuse(surface, check_.reason());
    }
}

bool PluginReload::replace(ModelerHost& host, FrameSurface& surface)
{
    std::string error;
    // The bytes loaded are those the child tried, even if the file has been rebuilt since.
    std::unique_ptr<LoadedPlugin> fresh = LoadedPlugin::load(std::move(copy_), shownPath_, &error);
    if (!fresh || !host.replacePlugin(std::move(fresh), &error)) {
        refuse(surface, error);
        return false;
    }
    // Counted from beginCheck(), so copying, the child's run and loading are all included; 83.6 ms
    // is shown as 84.
    const auto took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began_);
    const std::string line = "reloaded " + fileName_ + " in " + std::to_string(std::lround(took.count())) + " ms";
    say_(line);
    surface.showNotice(line, false);
    return true;
}

void PluginReload::refuse(FrameSurface& surface, const std::string& why)
{
    copy_ = MemoryCopy();
    const std::string line = fileName_ + " not reloaded: " + why + "; the plug-in loaded before runs on";
    say_(line);
    surface.showNotice(line, true);
}
