<#
What the scanner may use of Windows PowerShell 5.1 and .NET Framework 4.8: every cmdlet with the
parameters it is called with, every .NET type it names, every static member it reads or calls
and every method it calls on an object.

Every entry is checked, and the note beside it says against what:
  "5.1 reference"   the cmdlet and each parameter listed, in the cmdlet's syntax in the Windows
                    PowerShell 5.1 reference (learn.microsoft.com, view powershell-5.1); common
                    parameters in the CommonParameters line of those pages.
  "4.8 assemblies"  the type, the static member on that type, or the method on the types the
                    script calls it on, and the overloads the script calls (argument types), in
                    the .NET Framework 4.8 reference assemblies (NuGet package
                    Microsoft.NETFramework.ReferenceAssemblies.net48, read by reflection).
  "5.1 SDK", "about_Type_Accelerators", "about_Hash_Tables"
                    PowerShell's own types and accelerators, in the PowerShell SDK reference and
                    the 5.1 about topics.
  "Windows"         programs and system functions, in the Windows command and API references.
A note also says where an entry is newer than .NET Framework 2.0 or Windows PowerShell 3.0.
Ps51Syntax.psm1 fails on any use not listed here: a new one goes on the list only after the same
check, with its note.
#>
@{
    # Common parameters, taken by every cmdlet.                                   5.1 reference
    CommonParameters = @('ErrorAction', 'ErrorVariable', 'WarningAction', 'Verbose', 'Debug')

    Cmdlets = @{
        'ConvertFrom-Json' = @()                      # 5.1 reference; Windows PowerShell 3.0
        'ConvertTo-Json'   = @('Depth', 'InputObject')   # 5.1 reference; Windows PowerShell 3.0
        'Get-AppxPackage'  = @()                      # Appx module reference; Windows 8 and later
        'Get-ChildItem'    = @('Directory', 'File', 'Force', 'LiteralPath')   # 5.1 reference; -Directory, -File: 3.0
        'Get-Date'         = @()                      # 5.1 reference
        'Get-Item'         = @('Force', 'LiteralPath')   # 5.1 reference
        'Get-ItemProperty' = @('LiteralPath')         # 5.1 reference
        'Get-PSDrive'      = @('PSProvider')          # 5.1 reference
        'Join-Path'        = @()                      # 5.1 reference; two positional parts only (see the syntax rules)
        'New-Object'       = @('Property')            # 5.1 reference
        'Select-Object'    = @('First')               # 5.1 reference
        'Set-Clipboard'    = @('Value')               # 5.1 reference; Windows PowerShell 5.0
        'Sort-Object'      = @()                      # 5.1 reference
        'Test-Path'        = @('LiteralPath', 'PathType')   # 5.1 reference
        'Where-Object'     = @()                      # 5.1 reference
        'Write-Host'       = @()                      # 5.1 reference
    }

    # Programs the script runs, present on every Windows.                         Windows (subst)
    Programs = @('subst.exe')

    # Types as written in the script, without a leading "System."; accelerators by their short name.
    Types = @(
        # 4.8 assemblies
        'Array', 'ArgumentException', 'BitConverter', 'Collections.IDictionary', 'Console', 'DateTime', 'DateTimeKind',
        'Environment', 'IntPtr', 'Math', 'NotSupportedException', 'PlatformID', 'StringComparer', 'StringComparison',
        'UnauthorizedAccessException', 'Security.SecurityException',
        'IO.Directory', 'IO.File', 'IO.FileAccess', 'IO.FileMode', 'IO.FileShare', 'IO.Path', 'IO.DirectoryInfo', 'IO.DriveInfo',
        'IO.FileStream', 'IO.StreamWriter', 'IO.StringReader',
        'Text.Encoding', 'Text.UTF8Encoding', 'Text.StringBuilder', 'Text.RegularExpressions.RegexOptions',
        'Xml.XmlDocument', 'Xml.XmlTextReader', 'Xml.DtdProcessing',                # DtdProcessing: .NET Framework 4.0
        'Reflection.AssemblyName', 'Reflection.Emit.AssemblyBuilder',
        'Collections.Generic.Dictionary[string,object]', 'Collections.Generic.Dictionary[string,string]',
        'Collections.Generic.HashSet[long]',                                          # .NET Framework 3.5 (System.Core)
        'Collections.Generic.List[long]', 'Collections.Generic.List[object]', 'Collections.Generic.List[string]',
        'Collections.Generic.Stack[IO.DirectoryInfo]', 'Collections.Generic.Stack[long]', 'Collections.Generic.Stack[object]',
        'Collections.Specialized.OrderedDictionary',
        'Microsoft.Win32.RegistryHive', 'Microsoft.Win32.RegistryKey', 'Microsoft.Win32.RegistryView',   # RegistryView: .NET Framework 4.0
        # 5.1 SDK
        'Management.Automation.CommandNotFoundException',
        'Management.Automation.ErrorRecord', 'Management.Automation.ItemNotFoundException',
        'Management.Automation.MethodException', 'Management.Automation.MethodInvocationException', 'PSObject',
        # about_Type_Accelerators (the type each names: 4.8 assemblies); ordered: about_Hash_Tables, Windows PowerShell 3.0
        'bool', 'byte[]', 'char', 'hashtable', 'int', 'long', 'ordered', 'ref', 'regex', 'scriptblock', 'string',
        'string[]', 'switch', 'Type[]', 'uint32', 'uri', 'xml'
    )

    # Static members by type, as above.                                           4.8 assemblies
    Statics = @{
        'Array'                                 = @('Copy', 'Resize', 'Sort')
        'BitConverter'                          = @('ToDouble')
        'Console'                               = @('Error', 'IsOutputRedirected', 'OpenStandardOutput')   # IsOutputRedirected: .NET Framework 4.5
        'DateTimeKind'                          = @('Utc')
        'Environment'                           = @('ExpandEnvironmentVariables', 'GetFolderPath', 'Is64BitOperatingSystem', 'Is64BitProcess', 'OSVersion')   # Is64Bit*: .NET Framework 4.0
        'IO.Directory'                          = @('Exists')
        'IO.File'                               = @('Exists', 'GetAttributes', 'WriteAllText')
        'IO.FileAccess'                         = @('Read')
        'IO.FileMode'                           = @('Open')
        'IO.FileShare'                          = @('Delete', 'ReadWrite')
        'IO.Path'                               = @('GetFileName', 'GetInvalidPathChars')
        'IntPtr'                                = @('Zero')
        'Math'                                  = @('Floor', 'Min')
        'Microsoft.Win32.RegistryHive'          = @('LocalMachine')
        'Microsoft.Win32.RegistryKey'           = @('OpenBaseKey')        # .NET Framework 4.0
        'Microsoft.Win32.RegistryView'          = @('Registry64')         # .NET Framework 4.0
        'PlatformID'                            = @('Win32NT')
        'StringComparer'                        = @('Ordinal', 'OrdinalIgnoreCase')
        'StringComparison'                      = @('Ordinal', 'OrdinalIgnoreCase')
        'Reflection.Emit.AssemblyBuilder'       = @('DefineDynamicAssembly')   # static form: .NET Framework 4.5
        'Xml.DtdProcessing'                     = @('Ignore')             # .NET Framework 4.0
        'Text.Encoding'                         = @('ASCII', 'BigEndianUnicode', 'GetEncoding', 'UTF8', 'Unicode')
        'Text.RegularExpressions.RegexOptions'  = @('IgnoreCase')
        'long'                                  = @('TryParse')
        'regex'                                 = @('IsMatch', 'Match', 'Matches', 'Unescape')
        'string'                                = @('Equals', 'IsNullOrEmpty', 'Join')
        'uri'                                   = @('EscapeDataString', 'UnescapeDataString')
        # ::new calls a constructor (about_Methods; Windows PowerShell 5.0): the overloads called,
        # (IEqualityComparer), () and (int), in the 4.8 assemblies.
        'Collections.Generic.Dictionary[string,object]' = @('new')
        'Collections.Generic.Stack[object]'     = @('new')
        'Collections.Specialized.OrderedDictionary' = @('new')
        'byte[]'                                = @('new')
        'Text.StringBuilder'                    = @('new')
    }

    # Functions of the kernel32 type the script defines in memory, called on that type.   Windows
    # (GetFinalPathNameByHandleW: Windows Vista and later)
    DefinedStatics = @('CreateFileW', 'GetFinalPathNameByHandleW', 'CloseHandle')

    # Methods called on objects (strings, collections, file and registry objects, XML, the type
    # builder), by name: each on the types the script calls it on, 4.8 assemblies; the two
    # session-state calls (GetAllForProvider, GetUnresolvedProviderPathFromPSPath) 5.1 SDK.
    Methods = @(
        'Add', 'AddSeconds', 'Clear', 'Close', 'Contains', 'ContainsKey', 'CreateType', 'DefineDynamicModule',
        'DefinePInvokeMethod', 'DefineType', 'Dispose', 'EndsWith', 'GetAllForProvider', 'GetAttribute',
        'GetFileSystemInfos', 'GetString', 'GetSubKeyNames', 'GetUnresolvedProviderPathFromPSPath', 'GetValue',
        'GetValueNames', 'IndexOf', 'IndexOfAny', 'LastIndexOf', 'Load', 'OpenSubKey', 'Pop', 'Push', 'Read', 'RemoveAt',
        'Replace', 'SelectNodes', 'SelectSingleNode', 'SetImplementationFlags', 'Split', 'StartsWith', 'Substring',
        'ToArray', 'ToLocalTime', 'ToLowerInvariant', 'ToString', 'ToUpperInvariant', 'Trim', 'TrimEnd', 'TrimStart',
        'WriteLine'
    )
}
