// The media server's forwarding, checked with werift clients that speak its signalling: what one
// participant publishes reaches the other unchanged, a muted track is held back, and a participant
// who leaves takes its tracks along.
//
//   node selftest.mjs --modules DIR     (exit code 77: the packages are missing, outside CI)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { signToken } from './token.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const modules = parseArgs({ options: { modules: { type: 'string' } } }).values.modules ?? process.env.NODE_PATH ?? '';
if (!existsSync(join(modules, 'werift')) && process.env.CI !== 'true') {
  process.stderr.write(`selftest: no packages in "${modules}": run scripts/setup.sh\n`);
  process.exit(77);
}
const load = createRequire(join(modules, 'loader.cjs'));
const werift = load('werift');
const lk = load('@livekit/protocol');
const { WebSocket } = load('ws');

const host = '127.0.0.2';
const key = 'selftest';
const secret = randomBytes(24).toString('base64url');
const BOUND_MS = 20000;

const until = async (what, done) => {
  const deadline = Date.now() + BOUND_MS;
  while (!done()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
};

async function startServer() {
  const child = spawn(process.execPath, [join(here, 'server.mjs'), '--modules', modules, '--host', host, '--port', '0'], {
    env: { ...process.env, ORVEL_MEDIA_API_KEY: key, ORVEL_MEDIA_API_SECRET: secret },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let out = '';
  child.stdout.on('data', (chunk) => (out += chunk));
  await until('the ready line', () => /^ready (\S+)/m.test(out) || child.exitCode !== null);
  if (!/^ready /m.test(out)) child.kill('SIGKILL');
  assert.match(out, /^ready /m, 'the server did not get ready');
  return { child, url: out.match(/^ready (\S+)/m)[1] };
}

const peer = () =>
  new werift.RTCPeerConnection({
    iceServers: [],
    iceUseIpv6: false,
    iceInterfaceAddresses: { udp4: host },
    iceAdditionalHostAddresses: [host],
    bundlePolicy: 'max-bundle',
  });

const clients = [];
const closeClients = () => {
  for (const client of clients.splice(0)) client.close();
};

// One participant: its signalling socket, what the server said, and both peer connections.
class Client {
  constructor(url, room, identity) {
    const now = Math.floor(Date.now() / 1000);
    const token = signToken({ iss: key, sub: identity, exp: now + 600, video: { room, roomJoin: true } }, secret);
    clients.push(this);
    this.socket = new WebSocket(`${url}/rtc?protocol=17`, { headers: { authorization: `Bearer ${token}` } });
    this.received = [];
    this.publisher = peer();
    this.subscriber = peer();
    this.subscriberOffers = [];
    this.remote = []; // { streamId, payloads }
    this.subscriber.ontrack = ({ track, streams }) => {
      const entry = { streamId: streams[0]?.id, payloads: [] };
      this.remote.push(entry);
      track.onReceiveRtp.subscribe((rtp) => entry.payloads.push(rtp.payload.toString()));
    };
    for (const [pc, target] of [[this.publisher, lk.SignalTarget.PUBLISHER], [this.subscriber, lk.SignalTarget.SUBSCRIBER]]) {
      pc.onIceCandidate.subscribe((c) => {
        if (c?.candidate) this.send('trickle', new lk.TrickleRequest({ candidateInit: JSON.stringify(c), target }));
      });
    }
    this.chain = Promise.resolve();
    this.socket.on('message', (data) => {
      const { case: kind, value } = lk.SignalResponse.fromBinary(new Uint8Array(data)).message;
      this.received.push({ kind, value });
      this.chain = this.chain.then(() => this.handle(kind, value));
    });
  }

  send(kind, value) {
    this.socket.send(new lk.SignalRequest({ message: { case: kind, value } }).toBinary());
  }

  async handle(kind, value) {
    if (kind === 'offer') {
      this.subscriberOffers.push(value.sdp);
      await this.subscriber.setRemoteDescription({ type: 'offer', sdp: value.sdp });
      await this.subscriber.setLocalDescription(await this.subscriber.createAnswer());
      this.send('answer', new lk.SessionDescription({ type: 'answer', sdp: this.subscriber.localDescription.sdp }));
    } else if (kind === 'answer') {
      await this.publisher.setRemoteDescription({ type: 'answer', sdp: value.sdp });
    } else if (kind === 'trickle') {
      const pc = value.target === lk.SignalTarget.SUBSCRIBER ? this.subscriber : this.publisher;
      if (pc.remoteDescription) await pc.addIceCandidate(JSON.parse(value.candidateInit));
    }
  }

  async next(what, match) {
    let found;
    await until(what, () => (found = this.received.find((m) => match(m))) !== undefined);
    return found.value;
  }

  async join() {
    this.info = (await this.next('the join response', (m) => m.kind === 'join')).participant;
  }

  // Publishes a track and negotiates it; resolves with its TrackInfo and the local track.
  async publish(kind) {
    const track = new werift.MediaStreamTrack({ kind });
    const transceiver = this.publisher.addTransceiver(track, { direction: 'sendonly' });
    const cid = transceiver.sender.trackId;
    const type = kind === 'video' ? lk.TrackType.VIDEO : lk.TrackType.AUDIO;
    this.send('addTrack', new lk.AddTrackRequest({ cid, name: kind, type }));
    const published = await this.next('the track published', (m) => m.kind === 'trackPublished' && m.value.cid === cid);
    await this.publisher.setLocalDescription(await this.publisher.createOffer());
    this.send('offer', new lk.SessionDescription({ type: 'offer', sdp: this.publisher.localDescription.sdp }));
    await this.next('the publisher answer', (m) => m.kind === 'answer');
    return { info: published.track, track, sequence: 0 };
  }

  close() {
    this.socket.terminate();
    this.publisher.close();
    this.subscriber.close();
  }
}

// Writes packets with the payload `${tag}-<n>` until `done`.
async function writeUntil(published, tag, done) {
  const deadline = Date.now() + BOUND_MS;
  while (!done()) {
    if (Date.now() > deadline) throw new Error(`timed out writing ${tag}`);
    const n = published.sequence++;
    const header = new werift.RtpHeader({ sequenceNumber: n & 0xffff, timestamp: n * 960, ssrc: 4242, marker: true });
    published.track.writeRtp(new werift.RtpPacket(header, Buffer.from(`${tag}-${n}`)));
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

const inRoom = async (server, room) => {
  const ann = new Client(server.url, room, 'ann');
  await ann.join();
  const bob = new Client(server.url, room, 'bob');
  await bob.join();
  return { ann, bob };
};

const scenarios = [];
const scenario = (name, run) => scenarios.push({ name, run });

scenario('forwards each published track to the other participant unchanged', async (server) => {
  const { ann, bob } = await inRoom(server, 'forwarding');
  for (const kind of ['audio', 'video']) {
    const published = await ann.publish(kind);
    const sid = published.info.sid;
    const remote = () => bob.remote.find((r) => r.streamId === `${ann.info.sid}|${sid}`);
    await writeUntil(published, kind, () => (remote()?.payloads.length ?? 0) >= 20);
    const payloads = remote().payloads;
    assert.ok(payloads.every((p) => p.startsWith(`${kind}-`)), `${kind}: ${payloads.slice(0, 3)}`);
    const numbers = payloads.map((p) => Number(p.split('-')[1]));
    assert.deepEqual(numbers, [...numbers].sort((a, b) => a - b), `${kind}: out of order`);
  }
});

scenario('holds back a muted track and resumes it unmuted', async (server) => {
  const { ann, bob } = await inRoom(server, 'muting');
  const published = await ann.publish('audio');
  const sid = published.info.sid;
  const remote = () => bob.remote.find((r) => r.streamId === `${ann.info.sid}|${sid}`);
  await writeUntil(published, 'before', () => (remote()?.payloads.length ?? 0) > 0);
  const mutedAs = (muted) => (m) => m.kind === 'update' && m.value.participants.some((p) => p.tracks.some((t) => t.sid === sid && t.muted === muted));
  ann.send('mute', new lk.MuteTrackRequest({ sid, muted: true }));
  await bob.next('the muted update', mutedAs(true));
  // Written once the room knows the track is muted: none of these may arrive.
  const stop = published.sequence + 20;
  await writeUntil(published, 'muted', () => published.sequence >= stop);
  ann.send('mute', new lk.MuteTrackRequest({ sid, muted: false }));
  await bob.next('the unmuted update', mutedAs(false));
  await writeUntil(published, 'after', () => remote().payloads.some((p) => p.startsWith('after-')));
  assert.ok(!remote().payloads.some((p) => p.startsWith('muted-')), 'a muted packet was forwarded');
});

scenario('a participant who leaves takes its tracks from the others', async (server) => {
  const { ann, bob } = await inRoom(server, 'leaving');
  const published = await ann.publish('audio');
  await until('the subscriber offer', () => bob.subscriberOffers.length === 1);
  ann.send('leave', new lk.LeaveRequest({ reason: lk.DisconnectReason.CLIENT_INITIATED }));
  const gone = await bob.next('the leave update', (m) => m.kind === 'update' && m.value.participants.some((p) => p.sid === ann.info.sid && p.state === lk.ParticipantInfo_State.DISCONNECTED));
  assert.ok(gone);
  await until('the offer without the track', () => bob.subscriberOffers.length === 2);
  const section = bob.subscriberOffers[1].split(/\r?\nm=/).find((s) => s.startsWith('audio'));
  assert.ok(section && !/a=(sendonly|sendrecv)/.test(section), `the track ${published.info.sid} is still sent`);
});

// Runs every scenario against one server; werift leaves timers behind, so the exit is explicit.
const server = await startServer();
let failed = 0;
for (const { name, run } of scenarios) {
  try {
    await run(server);
    process.stdout.write(`ok - ${name}\n`);
  } catch (error) {
    failed += 1;
    process.stdout.write(`not ok - ${name}\n${error.stack}\n`);
  } finally {
    closeClients();
  }
}
server.child.kill('SIGKILL');
process.exit(failed === 0 ? 0 : 1);
