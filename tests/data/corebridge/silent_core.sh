#!/bin/sh
# Stands in for a core that starts but never opens its ports.
exec sleep 30
