#!/usr/bin/env bash
# The development release set-up of `make run`, all under build/dev-release (never committed):
#
#   tools/dev-release.sh deployment        the signing key pair, made once on this machine, and
#                                          deployment.json: native/deployment.dev.json naming its
#                                          public half (the build embeds it)
#   tools/dev-release.sh install           the built till packaged and unpacked into install/tarvo,
#                                          the folder `make run` starts and the updater replaces
#   tools/dev-release.sh publish [NOTES]   the built till packaged as a release into releases/,
#                                          the stand-in's release folder, with its history entry
#
# A till started with `make run` offers whatever newer version is published: change the version
# in native/app.conf.json, `make build`, then publish.
set -euo pipefail
cd "$(dirname "$0")/.."

dev=build/dev-release
key=$dev/release.key
deployment=$dev/deployment.json
version=$(python3 -c 'import json; print(json.load(open("native/app.conf.json"))["identity"]["version"])')

make_deployment() {
  mkdir -p "$dev"
  if [[ ! -f $key ]]; then
    # No password: the key signs development releases of this machine only.
    minisign -G -W -p "$dev/release.pub" -s "$key" >/dev/null
  fi
  python3 - native/deployment.dev.json "$dev/release.pub" "$deployment" <<'PY'
import base64, json, sys
source, public_key, target = sys.argv[1:]
deployment = json.load(open(source))
deployment["updater_pubkey"] = base64.b64encode(open(public_key, "rb").read()).decode()
text = json.dumps(deployment, indent=2) + "\n"
try:
    unchanged = open(target).read() == text
except FileNotFoundError:
    unchanged = False
if not unchanged:
    open(target, "w").write(text)
PY
}

package() {
  tools/package-release.sh --executable build/native/src/tarvo --version "$version" --deployment "$deployment" \
    --key "$key" --out "$1" --notes "${2:-}" >/dev/null
}

case "${1:-}" in
  deployment)
    make_deployment
    ;;
  install)
    out=$dev/out-$version
    package "$out"
    rm -rf "$dev/install" && mkdir -p "$dev/install/tarvo"
    tar -xzf "$out"/tarvo-"$version"-*.tar.gz -C "$dev/install/tarvo"
    ;;
  publish)
    notes=${2:-"• Version $version : publiée sur ce poste"}
    mkdir -p "$dev/releases"
    package "$dev/releases" "$notes"
    rm -rf "$dev/releases/tarvo"
    python3 - "$dev/releases/history.json" "$version" "$notes" <<'PY'
import datetime, json, sys
path, version, notes = sys.argv[1:]
try:
    history = json.load(open(path))
except FileNotFoundError:
    history = {"versions": []}
entries = [entry for entry in history["versions"] if entry.get("version") != version]
entries.append({"version": version, "date": datetime.date.today().isoformat(), "notes": notes})
json.dump({"versions": entries}, open(path, "w"), ensure_ascii=False, indent=2)
PY
    echo "dev-release: $version published in $dev/releases"
    ;;
  *)
    echo "usage: $0 deployment | install | publish [NOTES]" >&2
    exit 2
    ;;
esac
