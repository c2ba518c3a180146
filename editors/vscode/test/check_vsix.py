#!/usr/bin/env python3
"""Checks a packed .vsix for what VS Code needs to install and run the
extension: the manifest's identity, the files main names, the debugger type
with launch and attach configurations, snippets and breakpoints.

    check_vsix.py EXTENSION.vsix
"""
import json
import sys
import xml.etree.ElementTree as ET
import zipfile

failures = []


def need(ok, what):
    if not ok:
        failures.append(what)


with zipfile.ZipFile(sys.argv[1]) as z:
    names = set(z.namelist())
    need("extension.vsixmanifest" in names, "extension.vsixmanifest")
    need("[Content_Types].xml" in names, "[Content_Types].xml")
    pkg = json.loads(z.read("extension/package.json"))
    manifest = ET.fromstring(z.read("extension.vsixmanifest"))
    ns = {"v": "http://schemas.microsoft.com/developer/vsx-schema/2011"}
    identity = manifest.find("v:Metadata/v:Identity", ns)
    need(identity is not None, "the manifest's Identity")
    if identity is not None:
        need(identity.get("Id") == pkg["name"], "Identity Id is the package's name")
        need(identity.get("Publisher") == pkg["publisher"], "Identity Publisher")
        need(identity.get("Version") == pkg["version"], "Identity Version")
    for field in ("name", "publisher", "version", "engines", "main", "displayName"):
        need(field in pkg, "package.json has " + field)
    need(pkg.get("engines", {}).get("vscode", "").startswith("^1."), "engines.vscode")
    main = pkg.get("main", "").lstrip("./")
    need("extension/" + main in names, "main (%s) is packed" % main)
    need("extension/adapter.js" in names, "adapter.js is packed")
    need(not any(n.startswith("extension/test/") for n in names), "the tests stay out")
    debuggers = pkg.get("contributes", {}).get("debuggers", [])
    vomarin = [d for d in debuggers if d.get("type") == "vomarin"]
    need(len(vomarin) == 1, "one debugger of type vomarin")
    if vomarin:
        d = vomarin[0]
        attrs = d.get("configurationAttributes", {})
        need("launch" in attrs and "game" in attrs["launch"].get("properties", {}),
             "launch takes game")
        need("attach" in attrs and {"port", "token", "socket"} <= set(attrs["attach"].get("properties", {})),
             "attach takes port, token and socket")
        requests = {s["body"]["request"] for s in d.get("configurationSnippets", [])}
        need(requests == {"launch", "attach"}, "snippets for launch and attach")
        need(all(c.get("type") == "vomarin" for c in d.get("initialConfigurations", [])) and
             d.get("initialConfigurations"), "initial configurations")
    need(any(b.get("language") == "sciasm" for b in pkg["contributes"].get("breakpoints", [])),
         "breakpoints in sciasm files")
    events = pkg.get("activationEvents", [])
    need("onDebugResolve:vomarin" in events, "activation on the debugger type")

for f in failures:
    print("missing: " + f)
print("the vsix holds what VS Code needs" if not failures else "the vsix is incomplete")
sys.exit(1 if failures else 0)
