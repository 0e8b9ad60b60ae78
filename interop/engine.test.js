'use strict';
// The simulated device, run headless by our engine host on a loopback port, served to an
// independent BACnet client (@bacnet-js/client). Every datagram the device sends during the
// run is captured on the loopback interface and dissected by tshark. KORVANE_FIXTURE names
// the engine host program; the device and its objects come from fixtures/interop-project.json.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const dgram = require('node:dgram');
const { EventEmitter, once } = require('node:events');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { setImmediate: nextTurn } = require('node:timers/promises');
const Client = require('@bacnet-js/client').default;
const Transport = require('@bacnet-js/client/dist/lib/transport').default;

const host = process.env.KORVANE_FIXTURE;
const projectFile = path.join(__dirname, 'fixtures', 'interop-project.json');
const project = JSON.parse(fs.readFileSync(projectFile, 'utf8'));
const password = project.device.password;
const deviceInstance = project.device.instance;

const ALL = 0xffffffff; // the client's "no array index"
const WILDCARD_DEVICE = { type: 8, instance: 4194303 };
const device = { type: 8, instance: deviceInstance };
const ai1 = { type: 0, instance: 1 };
const ao2 = { type: 1, instance: 2 };
const av3 = { type: 2, instance: 3 };
const bo4 = { type: 4, instance: 4 };
const bv5 = { type: 5, instance: 5 };
const msv6 = { type: 19, instance: 6 };
const msi7 = { type: 13, instance: 7 };

// Application tags as the client numbers them.
const NULL = 0, BOOLEAN = 1, UNSIGNED = 2, REAL = 4, CHARACTER_STRING = 7, BIT_STRING = 8, ENUMERATED = 9, OBJECT_ID = 12;
const PROPERTY_ERROR = 105; // the client's tag for a failed property inside a ReadPropertyMultiple-ACK
const DCC_ENABLE = 0, DCC_DISABLE = 1, DCC_DISABLE_INITIATION = 2;
const WARMSTART = 1;
const ERROR_CLASS = { object: 1, property: 2, security: 4 };

const WAIT_MS = 5000; // bound of every wait for a datagram from the device
const TIMEOUT_MS = 3000; // the client's timeout: long for loopback, short for an expected silence

function withTimeout(promise, ms, what) {
  let timer;
  const expired = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${ms} ms waiting for ${what}`)), ms);
  });
  return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
}

// The client's decoder output without its octet counts.
function withoutLengths(value) {
  if (Array.isArray(value)) return value.map(withoutLengths);
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).filter(([k]) => k !== 'len').map(([k, v]) => [k, withoutLengths(v)]));
  }
  return value;
}

// The client's own UDP transport, bound to an ephemeral loopback port (its constructor option
// treats port 0 as "use 47808"); it counts the datagrams that arrive, for the capture check.
class LoopbackTransport extends Transport {
  constructor() {
    super({ port: 0, interface: '127.0.0.1', broadcastAddress: '127.0.0.1', reuseAddr: false });
    this.received = 0;
    this._server.on('message', () => { this.received += 1; });
  }
  open() { this._server.bind(0, '127.0.0.1'); }
}

// What the client hears unasked (I-Am, COV notifications), in arrival order.
class Inbox extends EventEmitter {
  constructor(client) {
    super();
    this.items = [];
    const keep = (kind) => (content) => { this.items.push({ kind, content }); this.emit('item'); };
    client.on('iAm', keep('iAm'));
    client.on('covNotifyUnconfirmed', keep('unconfirmed'));
    client.on('covNotify', (content) => {
      client.simpleAckResponse(content.header.sender, content.service, content.invokeId);
      keep('confirmed')(content);
    });
  }
  mark() { return this.items.length; }
  since(mark, kind) { return this.items.slice(mark).filter((item) => !kind || item.kind === kind); }
  async next(mark, kind, what) {
    const found = () => this.since(mark, kind)[0];
    const wait = async () => {
      while (!found()) await once(this, 'item');
      return found();
    };
    return withTimeout(wait(), WAIT_MS, what);
  }
}

// The engine host: a child process that prints "listening <port>" first and one line per event.
async function startEngine() {
  assert.ok(host, 'KORVANE_FIXTURE must name the engine host program');
  const child = spawn(host, [projectFile, '0'], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const events = [];
  const listening = new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (code, signal) => reject(new Error(`the engine host ended early (${code ?? signal})`)));
    lines.on('line', (line) => {
      const port = /^listening (\d+)$/.exec(line);
      if (port) resolve(Number(port[1]));
      events.push(line);
    });
  });
  const port = await withTimeout(listening, 10000, 'the engine host to listen');
  assert.ok(port > 0 && port < 65536);
  return { child, port, events };
}

async function stopEngine(engine) {
  if (!engine || engine.child.exitCode !== null || engine.child.signalCode !== null) return;
  const exited = once(engine.child, 'exit');
  engine.child.stdin.end();
  try {
    await withTimeout(exited, 5000, 'the engine host to stop');
  } catch {
    engine.child.kill('SIGKILL');
    await exited;
  }
}

// tshark on the loopback interface, limited to the device's port. tshark hands packets on in
// batches, so neither its "Capturing on" nor a stop says which packets it has: a probe (one
// octet from our own socket, which the device drops unread) that tshark reports seeing marks
// everything before it as captured. Resolves with the running capture, or with a reason why
// capturing is not possible here.
async function startCapture(port, file) {
  if (spawnSync('tshark', ['--version']).error) return { skipped: 'tshark is not installed' };
  const child = spawn('tshark', ['-i', 'lo', '-f', `udp port ${port}`, '-w', file, '-P', '-l', '-T', 'fields', '-e', 'udp.srcport'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  const prober = dgram.createSocket('udp4');
  await new Promise((resolve) => prober.bind(0, '127.0.0.1', resolve));
  const proberPort = prober.address().port;
  const capture = { child, file, port, prober, probesSeen: 0, seen: new EventEmitter(), stderr: '' };
  child.stderr.on('data', (chunk) => { capture.stderr += chunk; });
  readline.createInterface({ input: child.stdout }).on('line', (line) => {
    if (Number(line) === proberPort) {
      capture.probesSeen += 1;
      capture.seen.emit('probe');
    }
  });
  child.on('exit', () => capture.seen.emit('probe'));
  if (!(await probe(capture))) {
    child.kill('SIGKILL');
    prober.close();
    return { skipped: `capturing on the loopback interface is not possible here: ${capture.stderr.trim()}` };
  }
  return capture;
}

// Sends probes until tshark reports one more than before; false when tshark ends or never sees one.
async function probe(capture) {
  const before = capture.probesSeen;
  const send = () => {
    try {
      capture.prober.send(Buffer.from([0]), capture.port, '127.0.0.1', () => {}); // a lost probe is sent again
    } catch {
      // closed meanwhile: the capture is over
    }
  };
  const timer = setInterval(send, 100);
  send();
  const seen = async () => {
    while (capture.probesSeen === before && capture.child.exitCode === null) await once(capture.seen, 'probe');
    return capture.probesSeen > before;
  };
  try {
    return await withTimeout(seen(), 15000, 'tshark to see a probe');
  } catch {
    return false;
  } finally {
    clearInterval(timer);
  }
}

async function stopCapture(capture) {
  if (!capture?.child) return;
  capture.prober.close();
  if (capture.child.exitCode !== null) return;
  const exited = once(capture.child, 'exit');
  capture.child.kill('SIGINT');
  await withTimeout(exited, 10000, 'tshark to stop');
}

// The device's datagrams in the capture as tshark dissects them: one object of field lists per packet.
function dissect(file, port) {
  const fields = [
    'frame.number', 'udp.dstport', 'bvlc.function', 'bacnet.control_expect', 'bacapp.type', 'bacapp.confirmed_service',
    'bacapp.unconfirmed_service', 'bacapp.instance_number', 'bacapp.vendor_identifier',
    'bacapp.error_class', 'bacapp.error_code', 'bacapp.reject_reason', 'bacapp.abort_reason', 'bacapp.SRV', 'bacapp.processId',
    'bacapp.present_value.real', 'bacapp.present_value.enum_index', '_ws.malformed', '_ws.expert.severity',
    '_ws.expert.message',
  ];
  const out = spawnSync('tshark', ['-r', file, '-d', `udp.port==${port},bvlc`, '-Y', `udp.srcport==${port}`,
    '-T', 'json', ...fields.flatMap((f) => ['-e', f])], { encoding: 'utf8', maxBuffer: 64 << 20 });
  assert.equal(out.status, 0, out.stderr);
  return JSON.parse(out.stdout || '[]').map((packet) => packet._source.layers);
}

const EXPERT_ERROR = 8388608; // tshark's severity value of error-level expert info

describe('the engine host serves a real BACnet client', { timeout: 120000 }, () => {
  let engine;
  let capture;
  let captureDir;
  let client;
  let transport;
  let inbox;
  let address;

  before(async () => {
    engine = await startEngine();
    address = { address: `127.0.0.1:${engine.port}` };
    captureDir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvane-interop-'));
    capture = await startCapture(engine.port, path.join(captureDir, 'engine.pcapng'));
    transport = new LoopbackTransport();
    client = new Client({ transport, apduTimeout: TIMEOUT_MS });
    client.on('error', (error) => { throw error; });
    inbox = new Inbox(client);
    await withTimeout(once(client, 'listening'), 5000, 'the client socket');
  });

  after(async () => {
    client?.close();
    await stopEngine(engine);
    await stopCapture(capture).catch(() => capture?.child?.kill('SIGKILL'));
    if (captureDir) fs.rmSync(captureDir, { recursive: true, force: true });
  });

  const read = async (object, property, arrayIndex) =>
    withoutLengths(await client.readProperty(address, object, property, arrayIndex === undefined ? {} : { arrayIndex }));
  const readValues = async (object, property, arrayIndex) => (await read(object, property, arrayIndex)).values;
  const write = (object, property, values, options = {}) => client.writeProperty(address, object, property, values, options);
  const errorOf = (cls, code) => new RegExp(`BacnetError - Class:${cls} - Code:${code}$`);

  it('answers Who-Is with a unicast I-Am, with and without limits', async () => {
    const expected = { deviceId: deviceInstance, maxApdu: 1476, segmentation: 3, vendorId: 999 };
    for (const limits of [undefined, { lowLimit: deviceInstance, highLimit: deviceInstance }, { lowLimit: 0, highLimit: 4194303 }]) {
      const mark = inbox.mark();
      client.whoIs(address, limits);
      const iAm = await inbox.next(mark, 'iAm', `an I-Am for ${JSON.stringify(limits)}`);
      assert.equal(iAm.content.header.sender.address, address.address);
      assert.deepEqual(withoutLengths(iAm.content.payload), expected);
    }
    // Out of range: no answer. The device handles datagrams in order, so the I-Am of the
    // Who-Is sent after it is the only one that arrives.
    const mark = inbox.mark();
    client.whoIs(address, { lowLimit: 0, highLimit: deviceInstance - 1 });
    client.whoIs(address, { lowLimit: deviceInstance + 1, highLimit: 4194303 });
    client.whoIs(address, { lowLimit: deviceInstance - 1, highLimit: deviceInstance + 1 });
    await inbox.next(mark, 'iAm', 'the I-Am of the matching Who-Is');
    await read(device, 77); // a reply after which no late I-Am can come
    assert.equal(inbox.since(mark, 'iAm').length, 1);
  });

  it('reads the device object through its own and the wildcard identifier', async () => {
    const named = await read(WILDCARD_DEVICE, 77);
    assert.deepEqual(named.objectId, device, 'the ACK names the real instance');
    assert.deepEqual(named.values, [{ type: CHARACTER_STRING, value: project.device.name, encoding: 0 }]);
    const cases = [
      [28, [{ type: CHARACTER_STRING, value: project.device.description, encoding: 0 }]],
      [58, [{ type: CHARACTER_STRING, value: project.device.location, encoding: 0 }]],
      [79, [{ type: ENUMERATED, value: 8 }]],
      [112, [{ type: ENUMERATED, value: 0 }]],
      [120, [{ type: UNSIGNED, value: 999 }]],
      [121, [{ type: CHARACTER_STRING, value: 'Velquor', encoding: 0 }]],
      [70, [{ type: CHARACTER_STRING, value: 'Korvane', encoding: 0 }]],
      [98, [{ type: UNSIGNED, value: 1 }]],
      [139, [{ type: UNSIGNED, value: 14 }]],
      [62, [{ type: UNSIGNED, value: 1476 }]],
      [107, [{ type: ENUMERATED, value: 3 }]],
      [11, [{ type: UNSIGNED, value: 3000 }]],
      [73, [{ type: UNSIGNED, value: 3 }]],
      [30, []],
      [155, [{ type: UNSIGNED, value: project.device.databaseRevision }]],
      // The client keeps bit i of an octet as 1 << i. Services: subscribeCOV 5, readProperty 12,
      // readPropertyMultiple 14, writeProperty 15, deviceCommunicationControl 17,
      // reinitializeDevice 20, who-Is 34.
      [97, [{ type: BIT_STRING, value: { bitsUsed: 40, value: [0x20, 0xd0, 0x12, 0x00, 0x04] } }]],
      // Object types 0-5, 8, 13, 14 and 19.
      [96, [{ type: BIT_STRING, value: { bitsUsed: 20, value: [0x3f, 0x61, 0x08] } }]],
    ];
    for (const [property, expected] of cases) {
      assert.deepEqual(await readValues(device, property), expected, `device property ${property}`);
    }
    const versions = [await readValues(device, 44), await readValues(device, 12)];
    for (const value of versions) {
      assert.equal(value.length, 1);
      assert.equal(value[0].type, CHARACTER_STRING);
      assert.ok(value[0].value.length > 0);
    }
  });

  it('reads the object list whole and by index', async () => {
    const ids = [device, ai1, ao2, av3, bo4, bv5, msv6, msi7];
    assert.deepEqual(await readValues(device, 76), ids.map((value) => ({ type: OBJECT_ID, value })));
    assert.deepEqual(await readValues(device, 76, 0), [{ type: UNSIGNED, value: ids.length }]);
    for (const [index, id] of ids.entries()) {
      const answer = await read(WILDCARD_DEVICE, 76, index + 1);
      assert.deepEqual(answer.property, { id: 76, index: index + 1 });
      assert.deepEqual(answer.values, [{ type: OBJECT_ID, value: id }]);
    }
    await assert.rejects(read(device, 76, ids.length + 1), errorOf(ERROR_CLASS.property, 42));
  });

  it('reads the properties of each kind of object', async () => {
    const text = (value) => ({ type: CHARACTER_STRING, value, encoding: 0 });
    const cases = [
      [ai1, 85, [{ type: REAL, value: 12.5 }]],
      [ai1, 77, [text('Outside air')]],
      [ai1, 28, [text('North wall sensor')]],
      [ai1, 117, [{ type: ENUMERATED, value: 62 }]],
      [ai1, 22, [{ type: REAL, value: 0.5 }]],
      [ai1, 111, [{ type: BIT_STRING, value: { bitsUsed: 4, value: [0] } }]],
      [ai1, 81, [{ type: BOOLEAN, value: false }]],
      [ao2, 104, [{ type: REAL, value: 0 }]],
      [ao2, 87, Array(16).fill({ type: NULL, value: null })],
      [bo4, 85, [{ type: ENUMERATED, value: 0 }]],
      [bo4, 84, [{ type: ENUMERATED, value: 0 }]],
      [bv5, 85, [{ type: ENUMERATED, value: 1 }]],
      [bv5, 4, [text('On')]],
      [bv5, 46, [text('Off')]],
      [msv6, 85, [{ type: UNSIGNED, value: 2 }]],
      [msv6, 74, [{ type: UNSIGNED, value: 3 }]],
      [msv6, 110, [text('Off'), text('Heat'), text('Cool')]],
      [msi7, 110, [text('State 1'), text('State 2'), text('State 3')]],
      [msi7, 371, [85, 28, 111, 36, 103, 81, 74, 110].map((value) => ({ type: ENUMERATED, value }))],
    ];
    for (const [object, property, expected] of cases) {
      assert.deepEqual(await readValues(object, property), expected, `${JSON.stringify(object)} property ${property}`);
    }
    assert.deepEqual(await readValues(msv6, 110, 2), [text('Heat')]);
    assert.deepEqual(await readValues(ao2, 87, 0), [{ type: UNSIGNED, value: 16 }]);

    const failures = [
      [{ type: 0, instance: 99 }, 85, undefined, ERROR_CLASS.object, 31],
      [{ type: 8, instance: deviceInstance + 1 }, 77, undefined, ERROR_CLASS.object, 31],
      [bv5, 84, undefined, ERROR_CLASS.property, 32],
      [ai1, 87, undefined, ERROR_CLASS.property, 32],
      [ai1, 85, 1, ERROR_CLASS.property, 50],
      [ao2, 87, 17, ERROR_CLASS.property, 42],
    ];
    for (const [object, property, index, cls, code] of failures) {
      await assert.rejects(read(object, property, index), errorOf(cls, code), `${JSON.stringify(object)} ${property}[${index}]`);
    }
  });

  it('answers ReadPropertyMultiple, expanding ALL and REQUIRED into the property list', async () => {
    const { values } = withoutLengths(await client.readPropertyMultiple(address, [
      { objectId: ai1, properties: [{ id: 8, index: ALL }] },
      { objectId: WILDCARD_DEVICE, properties: [{ id: 77, index: ALL }, { id: 155, index: ALL }] },
      { objectId: msv6, properties: [{ id: 105, index: ALL }] },
      { objectId: ao2, properties: [{ id: 8, index: ALL }, { id: 85, index: ALL }, { id: 87, index: 16 }] },
      { objectId: { type: 2, instance: 99 }, properties: [{ id: 8, index: ALL }] },
    ]));
    assert.equal(values.length, 5);

    const [analogInput, deviceEntry, multiState, mixed, missing] = values;
    assert.deepEqual(analogInput.objectId, ai1);
    assert.deepEqual(analogInput.values.map((v) => v.id), [75, 77, 79, 85, 28, 111, 36, 103, 81, 117, 22]);
    assert.ok(analogInput.values.every((v) => v.index === ALL));
    const byId = Object.fromEntries(analogInput.values.map((v) => [v.id, v.value]));
    assert.deepEqual(byId[75], [{ type: OBJECT_ID, value: ai1 }]);
    assert.deepEqual(byId[85], [{ type: REAL, value: 12.5 }]);
    assert.deepEqual(byId[117], [{ type: ENUMERATED, value: 62 }]);

    assert.deepEqual(deviceEntry, {
      objectId: device,
      values: [
        { id: 77, index: ALL, value: [{ type: CHARACTER_STRING, value: project.device.name, encoding: 0 }] },
        { id: 155, index: ALL, value: [{ type: UNSIGNED, value: project.device.databaseRevision }] },
      ],
    });

    assert.deepEqual(multiState.values.map((v) => v.id), [75, 77, 79, 85, 28, 111, 36, 103, 81, 74, 110, 87, 104]);

    // ALL among several references is read as an ordinary (unknown) property.
    assert.deepEqual(mixed.values, [
      { id: 8, index: ALL, value: [{ type: PROPERTY_ERROR, value: { errorClass: ERROR_CLASS.property, errorCode: 32 } }] },
      { id: 85, index: ALL, value: [{ type: REAL, value: 0 }] },
      { id: 87, index: 16, value: [{ type: NULL, value: null }] },
    ]);
    assert.deepEqual(missing.values, [
      { id: 8, index: ALL, value: [{ type: PROPERTY_ERROR, value: { errorClass: ERROR_CLASS.object, errorCode: 31 } }] },
    ]);
  });

  it('rejects an unserved service and aborts a reply longer than the client accepts', async () => {
    // The client reports both Reject and Abort as an abort with the reason.
    await assert.rejects(client.readRange(address, device, 1, 10), /BacnetAbort - Reason:9$/);
    // Max-APDU code 1: the client accepts 128 octets, the device's whole property set is more.
    await assert.rejects(client.readPropertyMultiple(address, [{ objectId: device, properties: [{ id: 8, index: ALL }] }], { maxApdu: 1 }),
      /BacnetAbort - Reason:4$/);
  });

  it('writes with priorities and relinquishes with null', async () => {
    const real = (value) => [{ type: REAL, value }];
    const relinquish = [{ type: NULL, value: null }];
    // Each step: the write, then the present value and the slot the write touched.
    const steps = [
      { object: ao2, values: real(40), options: { priority: 8 }, present: real(40), slot: [8, real(40)] },
      { object: ao2, values: real(60), options: {}, present: real(40), slot: [16, real(60)] },
      { object: ao2, values: relinquish, options: { priority: 8 }, present: real(60), slot: [8, relinquish] },
      { object: ao2, values: relinquish, options: { priority: 16 }, present: real(0), slot: [16, relinquish] },
      { object: ao2, values: real(5), property: 104, options: {}, present: real(5) },
      { object: ao2, values: real(75.25), options: { priority: 1 }, present: real(75.25), slot: [1, real(75.25)] },
      { object: bo4, values: [{ type: ENUMERATED, value: 1 }], options: { priority: 5 }, present: [{ type: ENUMERATED, value: 1 }] },
      { object: msv6, values: [{ type: UNSIGNED, value: 3 }], options: { priority: 12 }, present: [{ type: UNSIGNED, value: 3 }] },
    ];
    for (const step of steps) {
      await write(step.object, step.property ?? 85, step.values, step.options);
      assert.deepEqual(await readValues(step.object, 85), step.present, JSON.stringify(step));
      if (step.slot) assert.deepEqual(await readValues(step.object, 87, step.slot[0]), step.slot[1], JSON.stringify(step));
    }

    const refused = [
      [ai1, 85, real(1), {}, 40],
      [ao2, 77, [{ type: CHARACTER_STRING, value: 'Renamed' }], {}, 40],
      [ao2, 87, real(1), { arrayIndex: 8 }, 40],
      [device, 58, [{ type: CHARACTER_STRING, value: 'Roof' }], {}, 40],
      [msv6, 85, [{ type: UNSIGNED, value: 4 }], {}, 37],
      [msv6, 85, real(2), {}, 9],
      [bv5, 85, [{ type: BOOLEAN, value: true }], {}, 9],
      [av3, 22, real(-1), {}, 37],
      [bv5, 22, real(1), {}, 32],
    ];
    for (const [object, property, values, options, code] of refused) {
      await assert.rejects(write(object, property, values, options), errorOf(ERROR_CLASS.property, code),
        `${JSON.stringify(object)} ${property} ${JSON.stringify(values)}`);
    }
    assert.deepEqual(await readValues(msv6, 85), [{ type: UNSIGNED, value: 3 }], 'a refused write changes nothing');
  });

  it('sends unconfirmed COV notifications when a change reaches the increment', async () => {
    let mark = inbox.mark();
    await client.subscribeCov(address, av3, 11, false, false, 300);
    const first = (await inbox.next(mark, 'unconfirmed', 'the initial notification')).content.payload;
    assert.equal(first.subscriberProcessId, 11);
    assert.deepEqual(first.initiatingDeviceId, device);
    assert.deepEqual(first.monitoredObjectId, av3);
    assert.ok(first.timeRemaining === 300 || first.timeRemaining === 299, `time remaining ${first.timeRemaining}`);
    assert.deepEqual(withoutLengths(first.values), [
      { property: { id: 85, index: ALL }, value: [{ type: REAL, value: 21.5 }], priority: 0 },
      { property: { id: 111, index: ALL }, value: [{ type: BIT_STRING, value: { bitsUsed: 4, value: [0] } }], priority: 0 },
    ]);

    // Increment 0.5: 21.75 is not notified, 22 is.
    const presentValues = (items) => items.map((item) => item.content.payload.values[0].value[0].value);
    mark = inbox.mark();
    await write(av3, 85, [{ type: REAL, value: 21.75 }], { priority: 10 });
    await write(av3, 85, [{ type: REAL, value: 22 }], { priority: 10 });
    await inbox.next(mark, 'unconfirmed', 'the notification of 22');
    await read(av3, 85);
    assert.deepEqual(presentValues(inbox.since(mark, 'unconfirmed')), [22]);
  });

  it('sends confirmed COV notifications for value and out-of-service changes', async () => {
    let mark = inbox.mark();
    await client.subscribeCov(address, bo4, 12, false, true, 0);
    const notices = [await inbox.next(mark, 'confirmed', 'the initial confirmed notification')];
    const payload = notices[0].content.payload;
    assert.equal(payload.subscriberProcessId, 12);
    assert.deepEqual(payload.monitoredObjectId, bo4);
    assert.equal(payload.timeRemaining, 0);
    assert.deepEqual(withoutLengths(payload.values[0].value), [{ type: ENUMERATED, value: 1 }]);

    mark = inbox.mark();
    await write(bo4, 85, [{ type: ENUMERATED, value: 0 }], { priority: 4 });
    notices.push(await inbox.next(mark, 'confirmed', 'the notification of inactive'));
    assert.deepEqual(withoutLengths(notices[1].content.payload.values[0].value), [{ type: ENUMERATED, value: 0 }]);

    mark = inbox.mark();
    await write(bo4, 81, [{ type: BOOLEAN, value: true }]);
    notices.push(await inbox.next(mark, 'confirmed', 'the notification of out-of-service'));
    assert.deepEqual(withoutLengths(notices[2].content.payload.values), [
      { property: { id: 85, index: ALL }, value: [{ type: ENUMERATED, value: 0 }], priority: 0 },
      // Bit 3 (out-of-service) is 1 << 3 in the client's octet.
      { property: { id: 111, index: ALL }, value: [{ type: BIT_STRING, value: { bitsUsed: 4, value: [8] } }], priority: 0 },
    ]);
    const ids = notices.map((n) => n.content.invokeId);
    assert.deepEqual(ids.slice(1), [(ids[0] + 1) % 256, (ids[0] + 2) % 256], 'invoke ids count up');
    assert.ok(notices.every((n) => n.content.header.expectingReply));

    // A cancelled subscription is silent.
    await client.subscribeCov(address, bo4, 12, true, false, 0);
    mark = inbox.mark();
    await write(bo4, 85, [{ type: ENUMERATED, value: 1 }], { priority: 4 });
    await read(bo4, 85);
    assert.deepEqual(inbox.since(mark), []);
    await write(bo4, 81, [{ type: BOOLEAN, value: false }]);

    await assert.rejects(client.subscribeCov(address, { type: 0, instance: 99 }, 13, false, false, 60), errorOf(ERROR_CLASS.object, 31));
    await assert.rejects(client.subscribeCov(address, device, 13, false, false, 60), errorOf(ERROR_CLASS.object, 31));
  });

  it('refuses DeviceCommunicationControl and ReinitializeDevice without the right password', async () => {
    const attempts = [
      () => client.deviceCommunicationControl(address, 0, DCC_DISABLE),
      () => client.deviceCommunicationControl(address, 0, DCC_DISABLE, { password: `${password}x` }),
      () => client.deviceCommunicationControl(address, 5, DCC_DISABLE_INITIATION, { password: 'wrong' }),
      () => client.reinitializeDevice(address, WARMSTART),
      () => client.reinitializeDevice(address, WARMSTART, { password: password.toUpperCase() }),
    ];
    for (const [index, attempt] of attempts.entries()) {
      await assert.rejects(attempt(), errorOf(ERROR_CLASS.security, 26), `attempt ${index}`);
    }
    // Nothing changed: the device still answers, and the written priority still holds.
    assert.deepEqual(await readValues(ao2, 85), [{ type: REAL, value: 75.25 }]);
  });

  it('goes silent on DeviceCommunicationControl disable but still answers enable', async () => {
    await client.deviceCommunicationControl(address, 0, DCC_DISABLE, { password });
    const mark = inbox.mark();
    let settled = false;
    const silent = read(device, 77).finally(() => { settled = true; });
    client.whoIs(address);
    await client.deviceCommunicationControl(address, 0, DCC_ENABLE, { password });
    // The read and the Who-Is reached the device before the enable and got no answer.
    await nextTurn();
    assert.equal(settled, false, 'the ReadProperty sent while disabled was answered');
    assert.deepEqual(inbox.since(mark, 'iAm'), [], 'the Who-Is sent while disabled was answered');
    await assert.rejects(silent, /ERR_TIMEOUT/);
    assert.deepEqual(await readValues(device, 77), [{ type: CHARACTER_STRING, value: project.device.name, encoding: 0 }]);
  });

  it('answers reads but sends no COV notification while initiation is disabled', async () => {
    await client.deviceCommunicationControl(address, 0, DCC_DISABLE_INITIATION, { password });
    let mark = inbox.mark();
    await write(av3, 85, [{ type: REAL, value: 30 }], { priority: 10 });
    assert.deepEqual(await readValues(av3, 85), [{ type: REAL, value: 30 }]);
    assert.deepEqual(inbox.since(mark), []);
    await client.deviceCommunicationControl(address, 0, DCC_ENABLE, { password });
    // The change made while disabled counts as notified; the next one is sent.
    mark = inbox.mark();
    await write(av3, 85, [{ type: REAL, value: 31 }], { priority: 10 });
    const next = await inbox.next(mark, 'unconfirmed', 'the notification after enable');
    assert.deepEqual(withoutLengths(next.content.payload.values[0].value), [{ type: REAL, value: 31 }]);
  });

  it('reinitializes with the password even while disabled, releasing commands and subscriptions', async () => {
    await client.deviceCommunicationControl(address, 0, DCC_DISABLE, { password });
    await client.reinitializeDevice(address, WARMSTART, { password });
    // Communication is enabled again, every priority slot is empty.
    assert.deepEqual(await readValues(ao2, 85), [{ type: REAL, value: 5 }]);
    assert.deepEqual(await readValues(ao2, 87), Array(16).fill({ type: NULL, value: null }));
    assert.deepEqual(await readValues(av3, 85), [{ type: REAL, value: 21.5 }]);
    // The subscription to the analog value is gone: its release above notified nobody.
    const mark = inbox.mark();
    await write(av3, 85, [{ type: REAL, value: 40 }], { priority: 10 });
    await read(av3, 85);
    assert.deepEqual(inbox.since(mark), []);
  });

  it('sends only datagrams that tshark dissects without malformed packets or expert errors', async (t) => {
    if (capture.skipped) {
      t.skip(capture.skipped);
      return;
    }
    assert.ok(await probe(capture), 'tshark saw the end of the run');
    await stopCapture(capture);
    const packets = dissect(capture.file, engine.port);
    const first = (packet, field) => packet[field]?.[0];
    assert.equal(packets.length, transport.received, 'every datagram the client received was captured');

    for (const packet of packets) {
      const where = `frame ${first(packet, 'frame.number')}`;
      assert.equal(packet['_ws.malformed'], undefined, `${where} is malformed`);
      const severities = (packet['_ws.expert.severity'] ?? []).map(Number);
      assert.ok(!severities.includes(EXPERT_ERROR), `${where}: ${packet['_ws.expert.message']}`);
      assert.equal(first(packet, 'bvlc.function'), '0x0a', `${where} is not an Original-Unicast-NPDU`);
      assert.equal(Number(first(packet, 'udp.dstport')), transport._server.address().port, `${where} went elsewhere`);
    }

    const kinds = (type, serviceField, service) => packets.filter((p) =>
      Number(first(p, 'bacapp.type')) === type && Number(first(p, serviceField)) === service);
    const complexAck = (service) => kinds(3, 'bacapp.confirmed_service', service);
    const simpleAck = (service) => kinds(2, 'bacapp.confirmed_service', service);
    const error = (service) => kinds(5, 'bacapp.confirmed_service', service);

    const iAms = kinds(1, 'bacapp.unconfirmed_service', 0);
    assert.ok(iAms.length >= 4, 'I-Am');
    assert.deepEqual([first(iAms[0], 'bacapp.instance_number'), first(iAms[0], 'bacapp.vendor_identifier')].map(Number), [deviceInstance, 999]);
    assert.ok(complexAck(12).length > 0, 'ReadProperty-ACK');
    assert.ok(complexAck(14).length > 0, 'ReadPropertyMultiple-ACK');
    for (const [service, name] of [[5, 'SubscribeCOV'], [15, 'WriteProperty'], [17, 'DeviceCommunicationControl'], [20, 'ReinitializeDevice']]) {
      assert.ok(simpleAck(service).length > 0, `SimpleACK of ${name}`);
    }
    assert.ok(error(12).length > 0 && error(15).length > 0, 'Errors of ReadProperty and WriteProperty');
    const rejects = packets.filter((p) => Number(first(p, 'bacapp.type')) === 6);
    const aborts = packets.filter((p) => Number(first(p, 'bacapp.type')) === 7);
    assert.deepEqual(rejects.map((p) => Number(first(p, 'bacapp.reject_reason'))), [9]);
    assert.deepEqual(aborts.map((p) => [Number(first(p, 'bacapp.abort_reason')), first(p, 'bacapp.SRV')]), [[4, '1']], 'Abort from the server');
    for (const service of [17, 20]) {
      const refusals = error(service);
      assert.ok(refusals.length > 0, `Error of service ${service}`);
      assert.deepEqual([first(refusals[0], 'bacapp.error_class'), first(refusals[0], 'bacapp.error_code')].map(Number), [4, 26]);
    }

    const unconfirmed = kinds(1, 'bacapp.unconfirmed_service', 2);
    const confirmed = kinds(0, 'bacapp.confirmed_service', 1);
    // The notifications as tshark reads them: process, monitored object and present value.
    const notified = (packets, valueField) => packets.map((p) =>
      [first(p, 'bacapp.processId'), p['bacapp.instance_number']?.[1], first(p, valueField)].map(Number));
    assert.deepEqual(notified(unconfirmed, 'bacapp.present_value.real'), [[11, 3, 21.5], [11, 3, 22], [11, 3, 31]]);
    assert.deepEqual(notified(confirmed, 'bacapp.present_value.enum_index'), [[12, 4, 1], [12, 4, 0], [12, 4, 0]]);
    assert.ok(confirmed.every((p) => first(p, 'bacnet.control_expect') === '1'), 'confirmed notifications expect a reply');
    assert.ok(unconfirmed.every((p) => first(p, 'bacnet.control_expect') === '0'), 'unconfirmed notifications expect none');
  });

  it('never shows the password in the events it reports', async () => {
    await stopEngine(engine); // flushes every event line
    const compact = engine.events.map((line) => line.replace(/\s+/g, '').toUpperCase());
    assert.ok(compact.some((line) => line.includes('810A')), 'the events carry the frames\' octets');
    const secret = Buffer.from(password, 'utf8').toString('hex').toUpperCase();
    assert.ok(!engine.events.some((line) => line.includes(password)), 'the password in clear');
    assert.ok(!compact.some((line) => line.includes(secret)), 'the password\'s octets');
  });
});
