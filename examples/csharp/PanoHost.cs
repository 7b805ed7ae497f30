// SPDX-License-Identifier: MIT
// Prints what GetPanoVersionInfo's queries answer, one "name: text" line
// each, then a paste text, calling the library through P/Invoke:
//
//   mono PanoHost.exe [QUERY...]   (by default the install path and Pano's version)
//
// Build with Mono's compiler: mcs PanoHost.cs, and keep PanoHost.exe.config
// beside PanoHost.exe.
//
// The traps, and how this host avoids them:
// - The return type. A query declared as returning string makes the
//   marshaller free the returned text after copying it, but the text is the
//   library's own: the host aborts ("free(): invalid pointer"). The queries
//   are declared as returning IntPtr, and the text is copied from it.
// - The file name. DllImport("GetPanoVersionInfo") looks on Linux for
//   libGetPanoVersionInfo.so, a link that only the -dev package installs.
//   PanoHost.exe.config maps the name to the SONAME, libGetPanoVersionInfo.so.1,
//   which the runtime package installs (on .NET, a DllImportResolver does the
//   same). On Windows the name is GetPanoVersionInfo.dll, which the
//   attribute below has .NET look for only in this program's own folder and
//   the system folder, never in the current one or along PATH.
// - The encoding. Marshal.PtrToStringAnsi copies the bytes up to the NUL and
//   decodes them as UTF-8 on Linux and in the ANSI code page on Windows,
//   the library's encodings on each.
// - The calling convention. DllImport's default is __stdcall on 32-bit
//   Windows and the C convention elsewhere: what the library uses on each.
using System;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;

[assembly: DefaultDllImportSearchPaths(DllImportSearchPath.AssemblyDirectory |
                                       DllImportSearchPath.System32)]

static class GetPanoVersionInfo {
  const string Library = "GetPanoVersionInfo";

  [DllImport(Library)] static extern IntPtr TQGetPanoInstallPath();
  [DllImport(Library)] static extern IntPtr TQGetPanoComments();
  [DllImport(Library)] static extern IntPtr TQGetPanoCompanyName();
  [DllImport(Library)] static extern IntPtr TQGetPanoFileDescription();
  [DllImport(Library)] static extern IntPtr TQGetPanoFileVersion1();
  [DllImport(Library)] static extern IntPtr TQGetPanoFileVersion2();
  [DllImport(Library)] static extern IntPtr TQGetPanoInternalName();
  [DllImport(Library)] static extern IntPtr TQGetPanoLegalCopyRight();
  [DllImport(Library)] static extern IntPtr TQGetPanoLegalTradeMarks();
  [DllImport(Library)] static extern IntPtr TQGetPanoOriginalFileName();
  [DllImport(Library)] static extern IntPtr TQGetPanoPrivateBuild();
  [DllImport(Library)] static extern IntPtr TQGetPanoProductName();
  [DllImport(Library)] static extern IntPtr TQGetPanoProductVersion();
  [DllImport(Library)] static extern IntPtr TQGetPanoSpecialBuild();
  [DllImport(Library)] static extern IntPtr TQGetQVFileDescription();
  [DllImport(Library)] static extern IntPtr TQGetQVFileVersion1();
  [DllImport(Library)] static extern IntPtr TQGetQVFileVersion2();
  [DllImport(Library)] static extern IntPtr TQGetQVOriginalFileName();
  [DllImport(Library)] static extern IntPtr TQGetForgeFileDescription();
  [DllImport(Library)] static extern IntPtr TQGetForgeFileVersion1();
  [DllImport(Library)] static extern IntPtr TQGetForgeFileVersion2();
  [DllImport(Library)] static extern IntPtr TQGetForgeOriginalFileName();
  [DllImport(Library)] static extern IntPtr TQGetQVK3AboutVersion();
  [DllImport(Library)] static extern IntPtr TQGetForgeK3AboutVersion();

  // The library writes into output, so both are arrays the marshaller pins
  // and passes as they are: ASCII bytes, each ending in a NUL.
  [DllImport(Library)] static extern int PasteFunc(byte[] name, [Out] byte[] output);

  // What the query of that name answers; null when there is no such query.
  // The text is copied at once: the library reuses its buffer at the next
  // call of the same query. Failure is told in the text, as "No Win.ini
  // entry found". Two threads must not be inside one query at once.
  public static string Answer(string name) {
    MethodInfo query = typeof(GetPanoVersionInfo).GetMethod(
        name, BindingFlags.Static | BindingFlags.NonPublic, null, Type.EmptyTypes, null);
    if (query == null || query.ReturnType != typeof(IntPtr)) return null;
    var call = (Func<IntPtr>)Delegate.CreateDelegate(typeof(Func<IntPtr>), query);
    return Marshal.PtrToStringAnsi(call());
  }

  // The call text PasteFunc writes for name; empty when it matches nothing.
  public static string PasteText(string name) {
    byte[] output = new byte[name.Length + 4];  // room for "name();" and the NUL
    PasteFunc(Encoding.ASCII.GetBytes(name + "\0"), output);
    int length = Array.IndexOf(output, (byte)0);
    return Encoding.ASCII.GetString(output, 0, length < 0 ? 0 : length);
  }
}

static class PanoHost {
  static int Main(string[] args) {
    string[] names =
        args.Length > 0 ? args : new[] {"TQGetPanoInstallPath", "TQGetPanoFileVersion2"};
    int status = 0;
    try {
      foreach (string name in names) {
        string text = GetPanoVersionInfo.Answer(name);
        if (text == null) {
          Console.Error.WriteLine("PanoHost: " + name + " is not a query of the library");
          status = 1;
          continue;
        }
        Console.WriteLine(name + ": " + text);
      }
      Console.WriteLine("paste text: " + GetPanoVersionInfo.PasteText("tqgetpanofileversion2"));
    } catch (DllNotFoundException) {
      Console.Error.WriteLine("PanoHost: the GetPanoVersionInfo library is not installed");
      return 1;
    }
    return status;
  }
}
