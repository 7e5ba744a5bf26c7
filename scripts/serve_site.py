#!/usr/bin/python3
"""Serves the browser edition's site (build/web/site) on the loopback address, as any static web
server would, and notes every request it answers. Used by scripts/web.sh, the page's tests and
the benchmark.
Usage: serve_site.py [PORT [FOLDER]]"""

import functools
import http.server
import os
import sys
import threading
import time

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'build', 'web', 'site')


class SiteServer:
    """The folder served on 127.0.0.1 (port 0: one the system picks), with every request it
    answered written down; while `down` it answers none, as if the network were gone."""

    def __init__(self, folder=SITE, port=0):
        self.requests = []
        self.down = False
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                                  **{'.webmanifest': 'application/manifest+json',
                                     '.js': 'text/javascript'})

            def handle_one_request(self):
                if site.down:
                    self.close_connection = True
                    return
                super().handle_one_request()

            def send_response(self, code, message=None):
                site.requests.append((time.monotonic(), self.command, self.path))
                super().send_response(code, message)

            def end_headers(self):
                # Every visit asks again, so that a new build is seen at once.
                self.send_header('Cache-Control', 'no-cache')
                super().end_headers()

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(
            ('127.0.0.1', port), functools.partial(Handler, directory=folder))
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]
        self.thread = None

    def start(self):
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        return self

    def close(self):
        self.server.shutdown()
        self.server.server_close()


if __name__ == '__main__':
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 8095
    folder = sys.argv[2] if len(sys.argv) > 2 else SITE
    server = SiteServer(folder, port)
    print('The editor: %s   (Ctrl+C ends)' % server.url, flush=True)
    try:
        server.server.serve_forever()
    except KeyboardInterrupt:
        pass
