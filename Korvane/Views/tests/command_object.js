'use strict';
// A BACnet client that commands one object of a device on loopback and exits:
//   node command_object.js <module folder> <port> <object type> <instance> <priority>=<real> ...
// It prints "written" once every WriteProperty was acknowledged.
const path = require('node:path');
const [moduleFolder, port, type, instance, ...writes] = process.argv.slice(2);
const Client = require(path.join(moduleFolder, '@bacnet-js/client')).default;
const Transport = require(path.join(moduleFolder, '@bacnet-js/client/dist/lib/transport')).default;

class LoopbackTransport extends Transport {
  constructor() {
    super({ port: 0, interface: '127.0.0.1', broadcastAddress: '127.0.0.1', reuseAddr: false });
  }
  open() { this._server.bind(0, '127.0.0.1'); }
}

const REAL = 4;
const PRESENT_VALUE = 85;

async function main() {
  const client = new Client({ transport: new LoopbackTransport(), apduTimeout: 3000 });
  await new Promise((resolve) => client.once('listening', resolve));
  const address = { address: `127.0.0.1:${port}` };
  const object = { type: Number(type), instance: Number(instance) };
  for (const write of writes) {
    const [priority, value] = write.split('=').map(Number);
    await client.writeProperty(address, object, PRESENT_VALUE, [{ type: REAL, value }], { priority });
  }
  console.log('written');
  client.close();
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
