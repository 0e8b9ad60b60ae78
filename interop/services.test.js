'use strict';
// Service codecs against an independent BACnet stack (@bacnet-js/client):
// its client's requests decode with our decoders to the expected records, and
// our answers decode with its decoders to the expected values (and match the
// octets its own encoders write). KORVANE_FIXTURE names our fixture program.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { EventEmitter } = require('node:events');
const { execFileSync } = require('node:child_process');
const Client = require('@bacnet-js/client').default;
const services = require('@bacnet-js/client/dist/lib/services');
const bvlc = require('@bacnet-js/client/dist/lib/bvlc');
const npdu = require('@bacnet-js/client/dist/lib/npdu');
const apdu = require('@bacnet-js/client/dist/lib/apdu');

const fixture = process.env.KORVANE_FIXTURE;
const ALL = 0xffffffff; // the peer's "no array index"
const av3 = { type: 2, instance: 3 };
const ai1 = { type: 0, instance: 1 };
const device1234 = { type: 8, instance: 1234 };
const peerAddress = { address: '127.0.0.1:47808' };

function runFixture(args, input) {
  return execFileSync(fixture, args, { input }).toString().trim();
}
const decodeOurs = (service, data, ...extra) => JSON.parse(runFixture(['decode', service, ...extra], data.toString('hex')));
const encodeOurs = (service, record) => Buffer.from(runFixture(['encode', service], JSON.stringify(record)), 'hex');
const maskOurs = (datagram) => Buffer.from(runFixture(['mask'], datagram.toString('hex')), 'hex');

// The datagrams the peer's client sends, through a transport that keeps them.
class CapturingTransport extends EventEmitter {
  constructor() {
    super();
    this.sent = [];
  }
  getBroadcastAddress() { return '255.255.255.255'; }
  getMaxPayload() { return 1482; }
  send(buffer, offset) { this.sent.push(Buffer.from(buffer.subarray(0, offset))); }
  open() {}
  close() {}
}

function sentByPeer(request) {
  const transport = new CapturingTransport();
  const client = new Client({ transport, apduTimeout: 60000 });
  client.on('error', () => {});
  const pending = request(client);
  if (pending) pending.catch(() => {}); // nobody answers
  client.close();
  assert.equal(transport.sent.length, 1);
  return transport.sent[0];
}

// The service choice and service data of a datagram, read with the peer's frame decoders.
function splitFrame(datagram) {
  let offset = bvlc.decode(datagram, 0).len;
  offset += npdu.decode(datagram, offset).len;
  const confirmed = (datagram[offset] & 0xf0) === 0;
  const header = confirmed
    ? apdu.decodeConfirmedServiceRequest(datagram, offset)
    : apdu.decodeUnconfirmedServiceRequest(datagram, offset);
  return { service: header.service, data: datagram.subarray(offset + header.len) };
}

function peerEncoded(encode) {
  const buffer = { buffer: Buffer.alloc(1482), offset: 0 };
  encode(buffer);
  return buffer.buffer.subarray(0, buffer.offset);
}

// The peer's decoder output without its octet counts.
function withoutLengths(value) {
  if (Array.isArray(value)) return value.map(withoutLengths);
  if (value && typeof value === 'object') {
    return Object.fromEntries(Object.entries(value).filter(([k]) => k !== 'len').map(([k, v]) => [k, withoutLengths(v)]));
  }
  return value;
}

const requests = [
  { name: 'Who-Is', service: 'whoIs', send: (c) => c.whoIs(), expected: null },
  { name: 'Who-Is 10 to 20', service: 'whoIs', send: (c) => c.whoIs({ lowLimit: 10, highLimit: 20 }), expected: { low: 10, high: 20 } },
  {
    name: 'Who-Is up to the largest instance', service: 'whoIs',
    send: (c) => c.whoIs({ lowLimit: 0, highLimit: 4194303 }), expected: { low: 0, high: 4194303 },
  },
  {
    name: 'ReadProperty', service: 'readProperty',
    send: (c) => c.readProperty(peerAddress, av3, 85),
    expected: { object: av3, property: 85 },
  },
  {
    name: 'ReadProperty with index 0', service: 'readProperty',
    send: (c) => c.readProperty(peerAddress, av3, 87, { arrayIndex: 0 }),
    expected: { object: av3, property: 87, index: 0 },
  },
  {
    name: 'ReadProperty property-list of the device', service: 'readProperty',
    send: (c) => c.readProperty(peerAddress, { type: 8, instance: 4194303 }, 371),
    expected: { object: { type: 8, instance: 4194303 }, property: 371 },
  },
  {
    name: 'ReadPropertyMultiple', service: 'readPropertyMultiple',
    send: (c) => c.readPropertyMultiple(peerAddress, [
      { objectId: av3, properties: [{ id: 85, index: ALL }, { id: 87, index: 3 }] },
      { objectId: ai1, properties: [{ id: 8, index: ALL }] },
    ]),
    expected: [
      { object: av3, properties: [{ property: 85 }, { property: 87, index: 3 }] },
      { object: ai1, properties: [{ property: 8 }] },
    ],
  },
  {
    name: 'WriteProperty real at priority 8', service: 'writeProperty',
    send: (c) => c.writeProperty(peerAddress, av3, 85, [{ type: 4, value: 100 }], { priority: 8 }),
    expected: { object: av3, property: 85, values: [{ real: 100 }], priority: 8 },
  },
  {
    name: 'WriteProperty relinquish at priority 16', service: 'writeProperty',
    send: (c) => c.writeProperty(peerAddress, av3, 85, [{ type: 0, value: null }], { priority: 16 }),
    expected: { object: av3, property: 85, values: [{ null: null }], priority: 16 },
  },
  {
    name: 'WriteProperty enumerated without priority', service: 'writeProperty',
    send: (c) => c.writeProperty(peerAddress, { type: 5, instance: 2 }, 85, [{ type: 9, value: 1 }], {}),
    expected: { object: { type: 5, instance: 2 }, property: 85, values: [{ enumerated: 1 }] },
  },
  {
    name: 'WriteProperty text to an array element', service: 'writeProperty',
    send: (c) => c.writeProperty(peerAddress, { type: 19, instance: 1 }, 110, [{ type: 7, value: 'Zone 1' }], { arrayIndex: 2 }),
    expected: { object: { type: 19, instance: 1 }, property: 110, index: 2, values: [{ characterString: 'Zone 1' }] },
  },
  {
    name: 'SubscribeCOV confirmed for 300 s', service: 'subscribeCOV',
    send: (c) => c.subscribeCov(peerAddress, av3, 7, false, true, 300),
    expected: { processID: 7, object: av3, confirmed: true, lifetime: 300 },
  },
  {
    name: 'SubscribeCOV unconfirmed', service: 'subscribeCOV',
    send: (c) => c.subscribeCov(peerAddress, ai1, 70000, false, false, 0),
    expected: { processID: 70000, object: ai1, confirmed: false, lifetime: 0 },
  },
  {
    name: 'SubscribeCOV cancellation', service: 'subscribeCOV',
    send: (c) => c.subscribeCov(peerAddress, av3, 7, true, false, 0),
    expected: { processID: 7, object: av3 },
  },
  {
    name: 'DeviceCommunicationControl disable for 5 min with password', service: 'deviceCommunicationControl',
    send: (c) => c.deviceCommunicationControl(peerAddress, 5, 1, { password: 'pässwort' }),
    password: 'pässwort',
    expected: { mode: 'disable', minutes: 5, password: 'matches' },
  },
  {
    name: 'DeviceCommunicationControl disable-initiation', service: 'deviceCommunicationControl',
    send: (c) => c.deviceCommunicationControl(peerAddress, 0, 2),
    expected: { mode: 'disable-initiation' },
  },
  {
    name: 'DeviceCommunicationControl enable for 65535 min', service: 'deviceCommunicationControl',
    send: (c) => c.deviceCommunicationControl(peerAddress, 65535, 0),
    expected: { mode: 'enable', minutes: 65535 },
  },
  {
    name: 'ReinitializeDevice warmstart with password', service: 'reinitializeDevice',
    send: (c) => c.reinitializeDevice(peerAddress, 1, { password: 'secret' }),
    password: 'secret',
    expected: { state: 'warmstart', password: 'matches' },
  },
  {
    name: 'ReinitializeDevice coldstart', service: 'reinitializeDevice',
    send: (c) => c.reinitializeDevice(peerAddress, 0),
    expected: { state: 'coldstart' },
  },
];

for (const r of requests) {
  test(`peer request decodes: ${r.name}`, () => {
    const { data } = splitFrame(sentByPeer(r.send));
    assert.deepEqual(decodeOurs(r.service, data, ...(r.password ? [r.password] : [])), r.expected);
  });
}

// Our answers: the record we encode, the peer's decoder, what it must read, and
// the peer's own encoding of the same answer.
const answers = [
  {
    name: 'I-Am', service: 'iAm',
    record: { device: device1234, maxAPDU: 1476, segmentation: 3, vendorID: 999 },
    peerDecode: (b) => services.IAm.decode(b, 0),
    expected: { deviceId: 1234, maxApdu: 1476, segmentation: 3, vendorId: 999 },
    peerEncode: (b) => services.IAm.encode(b, 1234, 1476, 3, 999),
  },
  {
    name: 'I-Am of the largest instance', service: 'iAm',
    record: { device: { type: 8, instance: 4194303 }, maxAPDU: 480, segmentation: 0, vendorID: 65535 },
    peerDecode: (b) => services.IAm.decode(b, 0),
    expected: { deviceId: 4194303, maxApdu: 480, segmentation: 0, vendorId: 65535 },
    peerEncode: (b) => services.IAm.encode(b, 4194303, 480, 0, 65535),
  },
  {
    name: 'ReadProperty-ACK real', service: 'readPropertyACK',
    record: { object: av3, property: 85, values: [{ real: 21.5 }] },
    peerDecode: (b) => services.ReadProperty.decodeAcknowledge(b, 0, b.length),
    expected: { objectId: av3, property: { id: 85, index: ALL }, values: [{ type: 4, value: 21.5 }] },
    peerEncode: (b) => services.ReadProperty.encodeAcknowledge(b, av3, 85, ALL, [{ type: 4, value: 21.5 }]),
  },
  {
    name: 'ReadProperty-ACK array element', service: 'readPropertyACK',
    record: { object: av3, property: 87, index: 8, values: [{ null: null }] },
    peerDecode: (b) => services.ReadProperty.decodeAcknowledge(b, 0, b.length),
    expected: { objectId: av3, property: { id: 87, index: 8 }, values: [{ type: 0, value: null }] },
    peerEncode: (b) => services.ReadProperty.encodeAcknowledge(b, av3, 87, 8, [{ type: 0, value: null }]),
  },
  {
    name: 'ReadProperty-ACK object list', service: 'readPropertyACK',
    record: { object: device1234, property: 76, values: [{ objectID: device1234 }, { objectID: av3 }] },
    peerDecode: (b) => services.ReadProperty.decodeAcknowledge(b, 0, b.length),
    expected: {
      objectId: device1234, property: { id: 76, index: ALL },
      values: [{ type: 12, value: device1234 }, { type: 12, value: av3 }],
    },
    peerEncode: (b) => services.ReadProperty.encodeAcknowledge(b, device1234, 76, ALL, [
      { type: 12, value: device1234 }, { type: 12, value: av3 }]),
  },
  {
    name: 'ReadProperty-ACK of every simple kind', service: 'readPropertyACK',
    record: {
      object: av3, property: 4000,
      values: [{ boolean: true }, { unsigned: 70000 }, { signed: -129 }, { enumerated: 62 }, { double: -2.5 },
        { characterString: 'Zone 1' }, { octetString: '0aff' }],
    },
    peerDecode: (b) => services.ReadProperty.decodeAcknowledge(b, 0, b.length),
    expected: {
      objectId: av3, property: { id: 4000, index: ALL },
      values: [{ type: 1, value: true }, { type: 2, value: 70000 }, { type: 3, value: -129 }, { type: 9, value: 62 },
        { type: 5, value: -2.5 }, { type: 7, value: 'Zone 1', encoding: 0 }, { type: 6, value: [10, 255] }],
    },
  },
  {
    name: 'ReadProperty-ACK status flags', service: 'readPropertyACK',
    record: { object: av3, property: 111, values: [{ bitString: [false, true, false, false] }] },
    peerDecode: (b) => services.ReadProperty.decodeAcknowledge(b, 0, b.length),
    // The peer keeps bit i of an octet as 1 << i: bit 1 (fault) is 2.
    expected: { objectId: av3, property: { id: 111, index: ALL }, values: [{ type: 8, value: { bitsUsed: 4, value: [2] } }] },
    peerEncode: (b) => services.ReadProperty.encodeAcknowledge(b, av3, 111, ALL, [{ type: 8, value: { bitsUsed: 4, value: [2] } }]),
  },
  {
    name: 'ReadProperty-ACK empty list', service: 'readPropertyACK',
    record: { object: av3, property: 87, values: [] },
    peerDecode: (b) => services.ReadProperty.decodeAcknowledge(b, 0, b.length),
    expected: { objectId: av3, property: { id: 87, index: ALL }, values: [] },
    peerEncode: (b) => services.ReadProperty.encodeAcknowledge(b, av3, 87, ALL, []),
  },
  {
    name: 'ReadPropertyMultiple-ACK with values and failures', service: 'readPropertyMultipleACK',
    record: [
      {
        object: av3,
        results: [
          { property: 85, values: [{ real: 21.5 }] },
          { property: 87, index: 17, error: [2, 42] },
          { property: 28, abort: 4 },
        ],
      },
      { object: ai1, results: [{ property: 77, values: [{ characterString: 'Outside air' }] }] },
    ],
    peerDecode: (b) => services.ReadPropertyMultiple.decodeAcknowledge(b, 0, b.length),
    expected: {
      values: [
        {
          objectId: av3,
          values: [
            { id: 85, index: ALL, value: [{ type: 4, value: 21.5 }] },
            { id: 87, index: 17, value: [{ type: 105, value: { errorClass: 2, errorCode: 42 } }] },
            { id: 28, index: ALL, value: [{ type: 105, value: { errorClass: 2, errorCode: 0 } }] },
          ],
        },
        { objectId: ai1, values: [{ id: 77, index: ALL, value: [{ type: 7, value: 'Outside air', encoding: 0 }] }] },
      ],
    },
  },
  {
    name: 'COV notification', service: 'covNotification',
    record: {
      processID: 1, device: device1234, object: av3, timeRemaining: 0,
      values: [
        { property: 85, values: [{ real: 21.5 }] },
        { property: 111, values: [{ bitString: [false, false, false, false] }] },
        { property: 28, abort: 4 },
      ],
    },
    peerDecode: (b) => services.CovNotify.decode(b, 0, b.length),
    expected: {
      subscriberProcessId: 1, initiatingDeviceId: device1234, monitoredObjectId: av3, timeRemaining: 0,
      values: [
        { property: { id: 85, index: ALL }, value: [{ type: 4, value: 21.5 }], priority: 0 },
        { property: { id: 111, index: ALL }, value: [{ type: 8, value: { bitsUsed: 4, value: [0] } }], priority: 0 },
      ],
    },
    peerEncode: (b) => services.CovNotify.encode(b, 1, 1234, av3, 0, [
      { property: { id: 85 }, value: [{ type: 4, value: 21.5 }] },
      { property: { id: 111 }, value: [{ type: 8, value: { bitsUsed: 4, value: [0] } }] },
    ]),
  },
  {
    name: 'COV notification with time remaining', service: 'covNotification',
    record: { processID: 70000, device: device1234, object: ai1, timeRemaining: 3600, values: [{ property: 85, values: [{ real: -2.5 }] }] },
    peerDecode: (b) => services.CovNotify.decode(b, 0, b.length),
    expected: {
      subscriberProcessId: 70000, initiatingDeviceId: device1234, monitoredObjectId: ai1, timeRemaining: 3600,
      values: [{ property: { id: 85, index: ALL }, value: [{ type: 4, value: -2.5 }], priority: 0 }],
    },
  },
];

for (const a of answers) {
  test(`our answer decodes with the peer: ${a.name}`, () => {
    const ours = encodeOurs(a.service, a.record);
    assert.deepEqual(withoutLengths(a.peerDecode(ours)), a.expected);
    if (a.peerEncode) assert.equal(ours.toString('hex'), peerEncoded(a.peerEncode).toString('hex'));
  });
}

test('masking hides the passwords of the peer\'s requests and keeps their frames', () => {
  const cases = [
    { send: (c) => c.deviceCommunicationControl(peerAddress, 5, 1, { password: 'pässwort' }), password: 'pässwort', decode: services.DeviceCommunicationControl },
    { send: (c) => c.reinitializeDevice(peerAddress, 1, { password: 'secret' }), password: 'secret', decode: services.ReinitializeDevice },
  ];
  for (const c of cases) {
    const datagram = sentByPeer(c.send);
    const masked = maskOurs(datagram);
    assert.equal(masked.length, datagram.length);
    assert.equal(masked.indexOf(Buffer.from(c.password)), -1);
    const { data } = splitFrame(masked);
    const octets = Buffer.byteLength(c.password);
    assert.ok(c.decode.decode(data, 0, data.length).password === '*'.repeat(octets), 'password is not masked');
    // Only the text octets differ.
    const differing = [...datagram].filter((octet, i) => octet !== masked[i]).length;
    assert.equal(differing, octets);
  }
});

test('masking leaves other requests as they are', () => {
  for (const send of [
    (c) => c.readProperty(peerAddress, av3, 85),
    (c) => c.writeProperty(peerAddress, { type: 19, instance: 1 }, 110, [{ type: 7, value: 'Zone 1' }], { arrayIndex: 2 }),
    (c) => c.deviceCommunicationControl(peerAddress, 5, 1),
  ]) {
    const datagram = sentByPeer(send);
    assert.equal(maskOurs(datagram).toString('hex'), datagram.toString('hex'));
  }
});
