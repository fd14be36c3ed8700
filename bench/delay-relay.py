#!/usr/bin/env python3
"""A TCP relay on 127.0.0.1 that holds every byte back for half a round trip each way, as a
network that far away would: the kernel here has no netem. Usage: delay-relay.py LISTEN_PORT
TARGET_PORT ROUND_TRIP_MS. It prints 'ready' once it listens."""

import asyncio
import sys
import time


async def delayed(reader, writer, delay):
    # A queue in order of arrival: each chunk goes out `delay` after it came in, however many
    # are in flight, so the delay adds latency without limiting throughput.
    queue = asyncio.Queue()

    async def send():
        while True:
            due, data = await queue.get()
            if data is None:
                break
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        writer.close()

    sender = asyncio.ensure_future(send())
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            queue.put_nowait((time.monotonic() + delay, data))
    finally:
        queue.put_nowait((0, None))
        await sender


async def main():
    listen, target, round_trip = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    half = round_trip / 2000

    async def relay(client_reader, client_writer):
        server_reader, server_writer = await asyncio.open_connection('127.0.0.1', target)
        await asyncio.gather(delayed(client_reader, server_writer, half),
                             delayed(server_reader, client_writer, half))

    server = await asyncio.start_server(relay, '127.0.0.1', listen)
    print('ready', flush=True)
    async with server:
        await server.serve_forever()


asyncio.run(main())
