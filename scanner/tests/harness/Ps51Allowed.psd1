<#
What the scanner may use of Windows PowerShell 5.1 and .NET Framework 4.8: every cmdlet with the
parameters it is called with, every .NET type it names, every static member it reads or calls
and every method it calls on an object, as the Windows PowerShell 5.1 cmdlet reference and the
.NET Framework 4.8 API reference (learn.microsoft.com, views powershell-5.1 and netframework-4.8)
describe them; the note beside an entry says where it is newer than .NET Framework 2.0 or
Windows PowerShell 3.0. Not every entry has been looked up in those references one by one yet:
the ones whose note says "looked up" have; confirm the others there before relying on them.
Ps51Syntax.psm1 fails on any use not listed here: a new one is added only after looking it up.
#>
@{
    # Common parameters, taken by every cmdlet.
    CommonParameters = @('ErrorAction', 'ErrorVariable', 'WarningAction', 'Verbose', 'Debug')

    Cmdlets = @{
        'ConvertFrom-Json' = @()
        'ConvertTo-Json'   = @('Depth', 'InputObject')
        'Get-AppxPackage'  = @()                      # Appx module, Windows 8 and later
        'Get-ChildItem'    = @('Directory', 'File', 'Force', 'LiteralPath')
        'Get-Date'         = @()
        'Get-Item'         = @('Force', 'LiteralPath')
        'Get-ItemProperty' = @('LiteralPath')
        'Get-PSDrive'      = @('PSProvider')
        'Join-Path'        = @()                      # two positional parts only (see the syntax rules)
        'New-Object'       = @('Property')
        'Select-Object'    = @('First')
        'Set-Clipboard'    = @('Value')               # Windows PowerShell 5.0; looked up
        'Sort-Object'      = @()
        'Test-Path'        = @('LiteralPath', 'PathType')
        'Where-Object'     = @()
        'Write-Host'       = @()
    }

    # Programs the script runs, present on every Windows.
    Programs = @('subst.exe')

    # Types as written in the script, without a leading "System."; accelerators by their short name.
    Types = @(
        'Array', 'ArgumentException', 'BitConverter', 'Collections.IDictionary', 'Console', 'DateTime', 'DateTimeKind',
        'Environment', 'IntPtr', 'Math', 'NotSupportedException', 'PlatformID', 'StringComparer', 'StringComparison',
        'UnauthorizedAccessException', 'Security.SecurityException',
        'IO.File', 'IO.FileAccess', 'IO.FileMode', 'IO.FileShare', 'IO.Path', 'IO.DirectoryInfo', 'IO.DriveInfo',
        'IO.FileStream', 'IO.StreamWriter', 'IO.StringReader',
        'Text.Encoding', 'Text.UTF8Encoding', 'Text.StringBuilder', 'Text.RegularExpressions.RegexOptions',
        'Xml.XmlDocument', 'Xml.XmlTextReader', 'Xml.DtdProcessing',
        'Reflection.AssemblyName', 'Reflection.Emit.AssemblyBuilder',
        'Collections.Generic.Dictionary[string,object]', 'Collections.Generic.Dictionary[string,string]',
        'Collections.Generic.HashSet[long]',                       # .NET Framework 3.5
        'Collections.Generic.List[long]', 'Collections.Generic.List[object]', 'Collections.Generic.List[string]',
        'Collections.Generic.Stack[IO.DirectoryInfo]', 'Collections.Generic.Stack[long]', 'Collections.Generic.Stack[object]',
        'Collections.Specialized.OrderedDictionary',
        'Microsoft.Win32.RegistryHive', 'Microsoft.Win32.RegistryKey', 'Microsoft.Win32.RegistryView',   # RegistryView: .NET Framework 4.0
        'Management.Automation.CommandNotFoundException',
        'Management.Automation.ErrorRecord', 'Management.Automation.ItemNotFoundException',
        'Management.Automation.MethodException', 'Management.Automation.MethodInvocationException', 'PSObject',
        'bool', 'byte[]', 'char', 'hashtable', 'int', 'long', 'ordered', 'ref', 'regex', 'scriptblock', 'string',
        'string[]', 'switch', 'Type[]', 'uint32', 'uri', 'xml'
    )

    # Static members by type, as above.
    Statics = @{
        'Array'                                 = @('Copy', 'Resize', 'Sort')
        'BitConverter'                          = @('ToDouble')
        'Console'                               = @('Error', 'IsOutputRedirected', 'OpenStandardOutput')   # IsOutputRedirected: .NET Framework 4.5; looked up
        'DateTimeKind'                          = @('Utc')
        'Environment'                           = @('ExpandEnvironmentVariables', 'GetFolderPath', 'Is64BitOperatingSystem', 'Is64BitProcess', 'OSVersion')   # Is64Bit*: .NET Framework 4.0
        'IO.File'                               = @('WriteAllText')
        'IO.FileAccess'                         = @('Read')
        'IO.FileMode'                           = @('Open')
        'IO.FileShare'                          = @('Delete', 'ReadWrite')
        'IO.Path'                               = @('GetFileName', 'GetInvalidPathChars')
        'IntPtr'                                = @('Zero')
        'Math'                                  = @('Floor', 'Min')
        'Microsoft.Win32.RegistryHive'          = @('LocalMachine')
        'Microsoft.Win32.RegistryKey'           = @('OpenBaseKey')        # .NET Framework 4.0; looked up
        'Microsoft.Win32.RegistryView'          = @('Registry64')         # .NET Framework 4.0
        'PlatformID'                            = @('Win32NT')
        'StringComparer'                        = @('Ordinal', 'OrdinalIgnoreCase')
        'StringComparison'                      = @('Ordinal', 'OrdinalIgnoreCase')
        'Reflection.Emit.AssemblyBuilder'       = @('DefineDynamicAssembly')   # static form: .NET Framework 4.5; looked up
        'Xml.DtdProcessing'                     = @('Ignore')             # .NET Framework 4.0
        'Text.Encoding'                         = @('ASCII', 'BigEndianUnicode', 'GetEncoding', 'UTF8', 'Unicode')
        'Text.RegularExpressions.RegexOptions'  = @('IgnoreCase')
        'long'                                  = @('TryParse')
        'regex'                                 = @('IsMatch', 'Match', 'Matches', 'Unescape')
        'string'                                = @('Equals', 'IsNullOrEmpty', 'Join')
        'uri'                                   = @('EscapeDataString', 'UnescapeDataString')
    }

    # Functions of the kernel32 type the script defines in memory, called on that type.
    DefinedStatics = @('CreateFileW', 'GetFinalPathNameByHandleW', 'CloseHandle')

    # Methods called on objects (strings, collections, file and registry objects, XML, the type
    # builder), by name: each exists in .NET Framework 4.8 on the types the script calls it on.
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
