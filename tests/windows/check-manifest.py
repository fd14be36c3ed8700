"""Checks the application manifest that windres read back from an executable (its .rc form): one
line per check, "ok: ..." or "FAIL: ...", and status 1 if any failed.
Usage: check-manifest.py EXECUTABLE.rc NAME"""
import re
import sys
import xml.etree.ElementTree as ET

ASM1 = "urn:schemas-microsoft-com:asm.v1"
ASM2 = "urn:schemas-microsoft-com:asm.v2"
ASM3 = "urn:schemas-microsoft-com:asm.v3"
COMPAT = "urn:schemas-microsoft-com:compatibility.v1"
SETTINGS = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
# The elements of the manifest's own namespace that XP SP3's loader knows; anything else must
# sit in a namespace it skips.
XP_KNOWS = {"assembly", "assemblyIdentity", "description", "dependency", "dependentAssembly"}
SYSTEMS = {  # supportedOS ids, Vista to 11
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10 and 11",
}

failed = False


def check(what, ok):
    global failed
    print(("ok: " if ok else "FAIL: ") + what)
    failed = failed or not ok


def manifest_of(rc):
    """The text of resource 1 of type 24 (RT_MANIFEST), from windres's string lines."""
    match = re.search(r'^1 24 [^\n]*\nBEGIN\n(.*?)^END', rc, re.S | re.M)
    if not match:
        return None
    text = ""
    for line in match.group(1).splitlines():
        line = line.strip()
        if line.startswith('"') and line.endswith('"'):
            text += line[1:-1].replace('""', '"').replace("\\n", "\n").replace("\\r", "\r")
    return text


def main(path, name):
    rc = open(path, encoding="utf-8", errors="replace").read()
    text = manifest_of(rc)
    check("an application manifest, resource 1 of type 24", text is not None)
    if text is None:
        return 1
    root = ET.fromstring(text.encode("utf-8"))
    check("its root is an asm.v1 assembly, manifest version 1.0",
          root.tag == "{%s}assembly" % ASM1 and root.get("manifestVersion") == "1.0")
    identity = root.find("{%s}assemblyIdentity" % ASM1)
    check("it names %s" % name, identity is not None and identity.get("name") == name)
    controls = root.find("{0}dependency/{0}dependentAssembly/{0}assemblyIdentity".format("{%s}" % ASM1))
    check("it asks for common controls 6",
          controls is not None and controls.get("name") == "Microsoft.Windows.Common-Controls"
          and controls.get("version") == "6.0.0.0"
          and controls.get("publicKeyToken") == "6595b64144ccf1df")
    level = root.find(".//{%s}requestedExecutionLevel" % ASM2)
    check("asInvoker, in the asm.v2 form XP SP2 and SP3 accept",
          level is not None and level.get("level") == "asInvoker" and level.get("uiAccess") == "false")
    dpi = root.find(".//{%s}dpiAware" % SETTINGS)
    check("DPI-aware", dpi is not None and dpi.text.strip() == "true")
    systems = {os.get("Id") for os in root.iter("{%s}supportedOS" % COMPAT)}
    check("supports Vista to 11: %s" % sorted(SYSTEMS.get(s, s) for s in systems),
          systems == set(SYSTEMS))
    unknown = sorted({e.tag.split("}")[1] for e in root.iter()
                      if e.tag.startswith("{%s}" % ASM1) and e.tag.split("}")[1] not in XP_KNOWS})
    check("every asm.v1 element is one XP knows; the rest in namespaces it skips: %s" % unknown,
          not unknown)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
