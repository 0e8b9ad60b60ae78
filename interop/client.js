'use strict';
// A real BACnet client (@bacnet-js/client) for the application's own tests:
//   node client.js PORT STEP...
// Each step runs against 127.0.0.1:PORT in order and prints one line of JSON with its outcome:
//   whois                                     {"step":"whois","iAm":<device instance or null>}
//   read:TYPE:INSTANCE:PROPERTY               {"step":...,"value":<first value>} or {"step":...,"error":"..."}
//   write:TYPE:INSTANCE:PROPERTY:TAG:VALUE[:PRIORITY]
//                                             {"step":...,"ok":true} or {"step":...,"error":"..."}
//   dcc:STATE[:MINUTES]                       {"step":...,"ok":true} or {"step":...,"error":"..."}
// STATE is DeviceCommunicationControl's enable-disable (0 enable, 1 disable, 2 disable initiation);
// without MINUTES the state holds until changed again.
// TAG is the application tag number (4 real, 9 enumerated, 1 boolean, 2 unsigned, 0 null).
// The process exits 0 once every step has run, whatever the outcomes.

const Client = require('@bacnet-js/client').default;
const Transport = require('@bacnet-js/client/dist/lib/transport').default;
const { once } = require('node:events');

class LoopbackTransport extends Transport {
  constructor() {
    super({ port: 0, interface: '127.0.0.1', broadcastAddress: '127.0.0.1', reuseAddr: false });
  }
  open() { this._server.bind(0, '127.0.0.1'); }
}

function valueOf(tag, text) {
  if (tag === 0) return null;
  if (tag === 1) return text === 'true' || text === '1';
  return Number(text);
}

async function main() {
  const [port, ...steps] = process.argv.slice(2);
  const address = { address: `127.0.0.1:${port}` };
  const client = new Client({ transport: new LoopbackTransport(), apduTimeout: 3000 });
  client.on('error', () => {});
  await once(client, 'listening');
  for (const step of steps) {
    const [verb, ...args] = step.split(':');
    const print = (outcome) => process.stdout.write(JSON.stringify({ step, ...outcome }) + '\n');
    try {
      if (verb === 'whois') {
        const heard = once(client, 'iAm').then(([iAm]) => iAm.payload.deviceId);
        client.whoIs(address);
        const timeout = new Promise((resolve) => setTimeout(() => resolve(null), 3000));
        print({ iAm: await Promise.race([heard, timeout]) });
      } else if (verb === 'read') {
        const [type, instance, property] = args.map(Number);
        const result = await client.readProperty(address, { type, instance }, property);
        print({ value: result.values[0]?.value ?? null });
      } else if (verb === 'write') {
        const [type, instance, property, tag] = args.slice(0, 4).map(Number);
        const options = args[5] !== undefined ? { priority: Number(args[5]) } : {};
        await client.writeProperty(address, { type, instance }, property, [{ type: tag, value: valueOf(tag, args[4]) }], options);
        print({ ok: true });
      } else if (verb === 'dcc') {
        const [state, minutes] = args.map(Number);
        await client.deviceCommunicationControl(address, minutes || 0, state);
        print({ ok: true });
      } else {
        print({ error: `unknown step ${verb}` });
      }
    } catch (error) {
      print({ error: String(error && error.message ? error.message : error) });
    }
  }
  client.close();
}

main().then(() => process.exit(0), (error) => { console.error(error); process.exit(1); });
