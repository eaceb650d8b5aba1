#include "powershell_icon.h"

#include "commands/exe_commands.h"
#include "commands/powershell.h"
#include "os/fs.h"
#include "support/text.h"

namespace stowly::bench {

std::string icon_script(std::string_view path, unsigned size) {
    const std::string p = ps_quote(path);
    const std::string s = std::to_string(size);
    const std::string statements[] = {
        "Add-Type -AssemblyName System.Drawing",
        "Add-Type -TypeDefinition 'using System; using System.Runtime.InteropServices; public static class PEI { "
        "[DllImport(\"user32.dll\", CharSet = CharSet.Unicode)] public static extern uint PrivateExtractIcons(string "
        "f, "
        "int i, int cx, int cy, IntPtr[] ph, uint[] pi, uint n, uint fl); }'",
        "$i = $null",
        "$h = New-Object IntPtr[] 1",
        "$id = New-Object UInt32[] 1",
        "$n = [PEI]::PrivateExtractIcons(" + p + ", 0, " + s + ", " + s + ", $h, $id, 1, 0)",
        "if ($n -ge 1 -and $h[0] -ne [IntPtr]::Zero) { $i = [System.Drawing.Icon]::FromHandle($h[0]) }",
        "if (-not $i) { $i = [System.Drawing.Icon]::ExtractAssociatedIcon(" + p + ") }",
        "if (-not $i) { exit 2 }",
        "$b = $i.ToBitmap()",
        "$ms = New-Object IO.MemoryStream",
        "$b.Save($ms, [System.Drawing.Imaging.ImageFormat]::Png)",
        "[Convert]::ToBase64String($ms.ToArray())",
    };
    std::string script;
    for (const std::string& statement : statements) {
        if (!script.empty()) script += "; ";
        script += statement;
    }
    return script;
}

Result<std::string> exe_icon_by_powershell(const std::string& path, std::optional<std::uint64_t> size) {
    if (os::path_kind(path_from_text(path)) != os::PathKind::File) return fail(path + ": not a file");
    auto output = run_powershell(icon_script(path, icon_size(size)));
    if (!output) return output;
    if (output->empty()) return fail("no icon");
    return "data:image/png;base64," + output.value();
}

}  // namespace stowly::bench
