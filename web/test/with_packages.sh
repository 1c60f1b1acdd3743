#!/bin/sh
# Runs a command of the page's tests, or skips it (status 77) when web/ has not
# got their packages yet: npm ci in web/ installs them, before or after cmake.
web=$(cd "$(dirname "$0")/.." && pwd)
if [ ! -d "$web/node_modules/puppeteer-core" ] || [ ! -d "$web/node_modules/axe-core" ]; then
  echo "the page's tests need their packages: run npm ci in $web" >&2
  exit 77
fi
exec "$@"
