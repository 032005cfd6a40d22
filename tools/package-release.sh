#!/usr/bin/env bash
# Packages a built till as a release: the installable folder, its archive, the archive's
# minisign signature and the manifest the till's updater reads.
#
#   tools/package-release.sh --executable build/release/src/tarvo --version 1.114.0 \
#     --deployment deployment.json --key release.key --out build/release/out [--notes "…"]
#
# --version and --deployment are those the executable was built with. The archive is to be
# published beside the manifest, in the folder of the deployment's `updater_endpoint`.
set -euo pipefail

usage() {
  echo "usage: $0 --executable FILE --version VERSION --deployment FILE --key FILE --out DIR [--notes TEXT]" >&2
  exit 2
}

executable='' version='' deployment='' key='' out='' notes=''
while [[ $# -gt 0 ]]; do
  [[ $# -ge 2 ]] || usage
  case "$1" in
    --executable) executable=$2 ;;
    --version) version=$2 ;;
    --deployment) deployment=$2 ;;
    --key) key=$2 ;;
    --out) out=$2 ;;
    --notes) notes=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[[ -n "$executable" && -n "$version" && -n "$deployment" && -n "$key" && -n "$out" ]] || usage
for file in "$executable" "$deployment" "$key"; do
  [[ -f "$file" ]] || { echo "$0: $file does not exist" >&2; exit 1; }
done

target="linux-$(uname -m)"
archive_name="tarvo-$version-$target.tar.gz"
# The folder the archive is published in: the manifest's own, so that both move together.
read -r endpoint pubkey < <(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
print(d["updater_endpoint"], d["updater_pubkey"])' "$deployment")
archive_url="${endpoint%/*}/$archive_name"

mkdir -p "$out"
folder="$out/tarvo"
rm -rf "$folder" && mkdir "$folder"
# Everything the till needs at run time is in the executable (the interface is embedded);
# the updater installs over a folder only when it holds VERSION.
strip -o "$folder/tarvo" "$executable"
chmod 755 "$folder/tarvo"
printf '%s' "$version" > "$folder/VERSION"

# The archive holds the folder's content at its root: the updater unpacks it as the new folder.
archive="$out/$archive_name"
tar --create --gzip --file "$archive" --directory "$folder" --owner=0 --group=0 --numeric-owner tarvo VERSION
rm -f "$archive.minisig"
minisign -S -s "$key" -m "$archive" -t "tarvo $version $target"

# A signature the installed tills would refuse is caught here, before anything is published.
public_key=$(mktemp)
trap 'rm -f "$public_key"' EXIT
printf '%s' "$pubkey" | base64 --decode > "$public_key"
if ! minisign -V -q -p "$public_key" -m "$archive"; then
  echo "$0: $key is not the key whose public half the deployment names (updater_pubkey)" >&2
  exit 1
fi

python3 - "$out/latest.json" "$version" "$notes" "$target" "$archive_url" "$archive" <<'PY'
import base64, datetime, json, os, sys
manifest_path, version, notes, target, url, archive = sys.argv[1:]
manifest = {
    "version": version,
    "notes": notes,
    "pub_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
    "platforms": {
        target: {
            "url": url,
            "signature": base64.b64encode(open(archive + ".minisig", "rb").read()).decode(),
            "size": os.path.getsize(archive),
        }
    },
}
with open(manifest_path, "w") as out:
    json.dump(manifest, out, indent=2)
    out.write("\n")
PY
echo "Tarvo $version packaged in $out: publish $archive_name, its .minisig and latest.json at ${endpoint%/*}/"
