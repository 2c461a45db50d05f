// Rooms and participants: the signalling of one participant over its WebSocket, its two peer
// connections (publisher: the client offers, subscriber: this server offers) and the forwarding of
// every published track's RTP to the other participants of the room.
import { randomBytes } from 'node:crypto';

const newSid = (prefix) => `${prefix}_${randomBytes(6).toString('base64url')}`;

// werift refuses (port 0) the inactive sections yet keeps them in the bundle, which libwebrtc
// rejects when the bundle's first section is one of them: they stay in, inactive. Nor may werift
// hand an inactive section's mid to a later transceiver: its own section would be lost.
const localSdp = (pc) => {
  for (const transceiver of pc.getTransceivers()) transceiver.usedForSender = true;
  return pc.localDescription.sdp.replace(/^m=(audio|video) 0 /gm, 'm=$1 9 ');
};

// The mids of the description's sections that send media.
const sendingMids = (sdp) => {
  const mids = new Set();
  for (const section of sdp.split(/\r?\nm=/).slice(1)) {
    const mid = section.match(/^a=mid:(\S+)/m)?.[1];
    const direction = section.match(/^a=(sendrecv|sendonly|recvonly|inactive)\s*$/m)?.[1] ?? 'sendrecv';
    if (mid && section.split(' ')[1] !== '0' && (direction === 'sendrecv' || direction === 'sendonly')) mids.add(mid);
  }
  return mids;
};

// The signalling of a participant, serialised: messages are handled one after another.
class Participant {
  constructor(room, grant, socket, ctx) {
    this.room = room;
    this.grant = grant;
    this.socket = socket;
    this.ctx = ctx;
    this.sid = newSid('PA');
    this.identity = grant.identity;
    this.joinedAt = BigInt(Math.floor(Date.now() / 1000));
    this.version = 1;
    this.tracks = new Map(); // sid -> { info, cid, source: remote track, receiver, ssrc }
    this.pending = new Map(); // cid -> TrackInfo awaiting its media
    this.down = new Map(); // track sid -> { transceiver, local track, publisher }
    this.chain = Promise.resolve();
    this.closed = false;
    this.publisher = this.createPeer(ctx.lk.SignalTarget.PUBLISHER);
    this.publisher.ontrack = ({ track, transceiver }) => this.onPublishedMedia(track, transceiver);
    this.subscriber = null;
    this.subscriberBusy = false;
    this.subscriberStale = false;
    this.pendingCandidates = { [ctx.lk.SignalTarget.PUBLISHER]: [], [ctx.lk.SignalTarget.SUBSCRIBER]: [] };
  }

  log(text) {
    this.ctx.log(`room=${this.room.name} identity=${this.identity}: ${text}`);
  }

  createPeer(target) {
    const { werift, host } = this.ctx;
    const pc = new werift.RTCPeerConnection({
      iceServers: [],
      bundlePolicy: 'max-bundle',
      iceUseIpv6: false,
      iceInterfaceAddresses: { udp4: host },
      iceAdditionalHostAddresses: [host],
      codecs: { audio: [werift.useOPUS()], video: [werift.useVP8()] },
      headerExtensions: { audio: [], video: [werift.useSdesMid(), werift.useSdesRTPStreamId()] },
    });
    pc.onIceCandidate.subscribe((candidate) => {
      if (!candidate || !candidate.candidate || this.closed) return;
      const init = {
        candidate: candidate.candidate,
        sdpMid: candidate.sdpMid ?? '0',
        sdpMLineIndex: candidate.sdpMLineIndex ?? 0,
      };
      this.send('trickle', new this.ctx.lk.TrickleRequest({ candidateInit: JSON.stringify(init), target }));
    });
    pc.connectionStateChange.subscribe((state) => {
      const name = target === this.ctx.lk.SignalTarget.PUBLISHER ? 'publisher' : 'subscriber';
      this.log(`${name} connection ${state}`);
      if (state === 'connected' && pc === this.subscriber) this.requestKeyFrames();
    });
    return pc;
  }

  send(kind, value) {
    if (this.closed || this.socket.readyState !== this.socket.OPEN) return;
    const response = new this.ctx.lk.SignalResponse({ message: { case: kind, value } });
    if (process.env.ORVEL_MEDIA_TRACE) this.log(`-> ${kind} ${JSON.stringify(value?.toJson?.() ?? value)}`);
    this.socket.send(response.toBinary());
  }

  // A step of the signalling, after the ones before it.
  enqueue(step) {
    this.chain = this.chain.then(() => (this.closed ? undefined : step())).catch((error) => this.log(`error: ${error.message}`));
    return this.chain;
  }

  info() {
    const { lk } = this.ctx;
    return new lk.ParticipantInfo({
      sid: this.sid,
      identity: this.identity,
      name: this.grant.name,
      metadata: this.grant.metadata,
      state: this.closed ? lk.ParticipantInfo_State.DISCONNECTED : lk.ParticipantInfo_State.ACTIVE,
      tracks: [...this.tracks.values()].map((track) => track.info),
      joinedAt: this.joinedAt,
      version: this.version,
      permission: new lk.ParticipantPermission({
        canSubscribe: this.grant.canSubscribe,
        canPublish: this.grant.canPublish,
        canPublishData: this.grant.canPublishData,
      }),
      kind: lk.ParticipantInfo_Kind.STANDARD,
      isPublisher: this.tracks.size > 0,
    });
  }

  onMessage(data) {
    let request;
    try {
      request = this.ctx.lk.SignalRequest.fromBinary(new Uint8Array(data));
    } catch {
      this.log('undecodable signal request');
      return;
    }
    const { case: kind, value } = request.message;
    // Pings are answered at once, not behind a negotiation in progress.
    if (kind === 'pingReq') {
      this.send('pongResp', new this.ctx.lk.Pong({ lastPingTimestamp: value.timestamp, timestamp: BigInt(Date.now()) }));
      return;
    }
    if (kind === 'ping') {
      this.send('pong', value);
      return;
    }
    if (process.env.ORVEL_MEDIA_TRACE) this.log(`<- ${kind} ${JSON.stringify(value?.toJson?.() ?? value)}`);
    this.enqueue(() => this.handle(kind, value));
  }

  async handle(kind, value) {
    const { lk } = this.ctx;
    switch (kind) {
      case 'offer':
        return this.answerPublisher(value.sdp);
      case 'answer':
        return this.acceptSubscriberAnswer(value.sdp);
      case 'trickle':
        return this.addCandidate(value);
      case 'addTrack':
        return this.addTrack(value);
      case 'mute':
        return this.setMuted(value.sid, value.muted);
      case 'leave':
        this.log('leaves');
        return this.room.remove(this, lk.DisconnectReason.CLIENT_INITIATED, false);
      case undefined:
        return undefined;
      default:
        // Subscription settings, layers, sync state and the rest: this server forwards every track.
        return undefined;
    }
  }

  async answerPublisher(offer) {
    await this.publisher.setRemoteDescription({ type: 'offer', sdp: offer });
    // A track whose section no longer sends was unpublished.
    const sending = sendingMids(offer);
    for (const [sid, published] of this.tracks) if (published.info.mid && !sending.has(published.info.mid)) this.unpublish(sid);
    await this.flushCandidates(this.ctx.lk.SignalTarget.PUBLISHER);
    const answer = await this.publisher.createAnswer();
    await this.publisher.setLocalDescription(answer);
    this.send('answer', new this.ctx.lk.SessionDescription({ type: 'answer', sdp: localSdp(this.publisher) }));
  }

  async addCandidate(trickle) {
    let init;
    try {
      init = JSON.parse(trickle.candidateInit);
    } catch {
      this.log('undecodable candidate');
      return;
    }
    const pc = trickle.target === this.ctx.lk.SignalTarget.SUBSCRIBER ? this.subscriber : this.publisher;
    if (!pc || !pc.remoteDescription) {
      this.pendingCandidates[trickle.target]?.push(init);
      return;
    }
    await pc.addIceCandidate(init);
  }

  async flushCandidates(target) {
    const pc = target === this.ctx.lk.SignalTarget.SUBSCRIBER ? this.subscriber : this.publisher;
    const waiting = this.pendingCandidates[target].splice(0);
    for (const init of waiting) await pc.addIceCandidate(init);
  }

  addTrack(request) {
    const { lk } = this.ctx;
    if (!this.grant.canPublish) {
      this.log('may not publish');
      return;
    }
    const video = request.type === lk.TrackType.VIDEO;
    const info = new lk.TrackInfo({
      sid: newSid('TR'),
      type: request.type,
      name: request.name,
      muted: request.muted,
      width: request.width,
      height: request.height,
      simulcast: false,
      source: request.source,
      layers: request.layers,
      mimeType: video ? 'video/VP8' : 'audio/opus',
      stream: request.stream,
      disableDtx: request.disableDtx,
      encryption: request.encryption,
    });
    this.pending.set(request.cid, info);
    this.send('trackPublished', new lk.TrackPublishedResponse({ cid: request.cid, track: info }));
  }

  onPublishedMedia(first, transceiver) {
    // Of a simulcast track the lowest layer is forwarded: the one the client always sends.
    const rank = { q: 0, h: 1, f: 2 };
    const layers = transceiver.receiver.tracks.filter((layer) => layer.rid);
    const track = layers.length === 0 ? first : layers.reduce((a, b) => ((rank[b.rid] ?? 3) < (rank[a.rid] ?? 3) ? b : a));
    const cid = transceiver.receiver.remoteTrackId;
    // werift tells of every sending section again at each negotiation; a section that sends another
    // track now replaced the one it carried.
    const carried = [...this.tracks.values()].find((p) => p.transceiver === transceiver);
    if (carried && carried.cid === cid) return;
    if (carried) this.unpublish(carried.info.sid);
    let info = this.pending.get(cid);
    if (!info) {
      // The track's id may differ from the cid it was announced with; take the oldest of its kind.
      const kind = track.kind === 'video' ? this.ctx.lk.TrackType.VIDEO : this.ctx.lk.TrackType.AUDIO;
      const entry = [...this.pending.entries()].find(([, pending]) => pending.type === kind);
      if (!entry) {
        this.log(`${track.kind} media for no announced track`);
        return;
      }
      this.pending.delete(entry[0]);
      info = entry[1];
    } else {
      this.pending.delete(cid);
    }
    info.mid = transceiver.mid ?? '';
    const published = { info, cid, source: track, transceiver, receiver: transceiver.receiver };
    this.tracks.set(info.sid, published);
    this.version += 1;
    // Each packet is copied without its header extensions, whose ids only this connection knows.
    published.stop = track.onReceiveRtp.subscribe((rtp) => {
      if (published.ssrc === undefined) published.ssrc = rtp.header.ssrc;
      if (published.ssrc !== rtp.header.ssrc) return;
      const copy = rtp.clone();
      copy.header.extensions = [];
      copy.header.extension = false;
      const bytes = copy.serialize();
      for (const other of this.room.participants.values()) {
        const down = other.down.get(info.sid);
        if (down && !info.muted) down.local.writeRtp(bytes);
      }
    }).unSubscribe;
    this.log(`publishes ${track.kind} track ${info.sid}`);
    this.room.broadcastUpdate(this);
    for (const other of this.room.participants.values()) {
      if (other !== this) other.enqueue(() => other.subscribe(this, published));
    }
  }

  unpublish(sid) {
    const published = this.tracks.get(sid);
    this.tracks.delete(sid);
    published.stop();
    this.version += 1;
    this.log(`unpublishes track ${sid}`);
    this.send('trackUnpublished', new this.ctx.lk.TrackUnpublishedResponse({ trackSid: sid }));
    this.room.broadcastUpdate(this);
    for (const other of this.room.participants.values()) {
      if (other !== this) other.enqueue(() => other.unsubscribe(sid));
    }
  }

  setMuted(sid, muted) {
    const track = this.tracks.get(sid);
    if (!track || track.info.muted === muted) return;
    track.info.muted = muted;
    this.version += 1;
    this.log(`${muted ? 'mutes' : 'unmutes'} track ${sid}`);
    this.room.broadcastUpdate(this);
    if (!muted) this.requestKeyFramesOf(track);
  }

  // Sends this participant the track of another.
  async subscribe(publisher, published) {
    if (!this.grant.canSubscribe || this.down.has(published.info.sid)) return;
    const { werift } = this.ctx;
    if (!this.subscriber) this.subscriber = this.createPeer(this.ctx.lk.SignalTarget.SUBSCRIBER);
    const kind = published.source.kind;
    const local = new werift.MediaStreamTrack({ kind });
    const transceiver = this.subscriber.addTransceiver(local, { direction: 'sendonly' });
    transceiver.sender.trackId = published.info.sid;
    transceiver.sender.streamId = `${publisher.sid}|${published.info.sid}`;
    transceiver.sender.onPictureLossIndication.subscribe(() => this.requestKeyFramesOf(published));
    this.down.set(published.info.sid, { transceiver, local, publisher, published, answered: false });
    await this.offerSubscriber();
  }

  async unsubscribe(sid) {
    const down = this.down.get(sid);
    if (!down) return;
    this.down.delete(sid);
    down.local.stop();
    if (this.subscriber) {
      this.subscriber.removeTrack(down.transceiver.sender);
      await this.offerSubscriber();
    }
  }

  async offerSubscriber() {
    if (this.subscriberBusy) {
      this.subscriberStale = true;
      return;
    }
    this.subscriberBusy = true;
    this.subscriberStale = false;
    const offer = await this.subscriber.createOffer();
    await this.subscriber.setLocalDescription(offer);
    this.send('offer', new this.ctx.lk.SessionDescription({ type: 'offer', sdp: localSdp(this.subscriber) }));
  }

  async acceptSubscriberAnswer(sdp) {
    if (!this.subscriber || !this.subscriberBusy) {
      this.log('subscriber answer without an offer');
      return;
    }
    await this.subscriber.setRemoteDescription({ type: 'answer', sdp });
    this.subscriberBusy = false;
    await this.flushCandidates(this.ctx.lk.SignalTarget.SUBSCRIBER);
    for (const down of this.down.values()) {
      if (down.answered) continue;
      down.answered = true;
      down.publisher.send('trackSubscribed', new this.ctx.lk.TrackSubscribed({ trackSid: down.published.info.sid }));
    }
    this.requestKeyFrames();
    if (this.subscriberStale) await this.offerSubscriber();
  }

  requestKeyFrames() {
    for (const down of this.down.values()) this.requestKeyFramesOf(down.published);
  }

  requestKeyFramesOf(published) {
    if (published.source.kind === 'video' && published.ssrc !== undefined) {
      published.receiver.sendRtcpPLI(published.ssrc).catch(() => {});
    }
  }

  // Tells the client it leaves, and why; then closes its connections.
  close(reason, tellClient) {
    if (this.closed) return;
    if (tellClient) {
      const { lk } = this.ctx;
      this.send('leave', new lk.LeaveRequest({ canReconnect: false, reason, action: lk.LeaveRequest_Action.DISCONNECT }));
    }
    this.closed = true;
    this.version += 1;
    for (const down of this.down.values()) down.local.stop();
    this.down.clear();
    this.publisher.close().catch(() => {});
    if (this.subscriber) this.subscriber.close().catch(() => {});
    if (this.socket.readyState === this.socket.OPEN) this.socket.close(1000);
  }
}

class Room {
  constructor(name, rooms) {
    this.name = name;
    this.rooms = rooms;
    this.sid = newSid('RM');
    this.createdAt = BigInt(Math.floor(Date.now() / 1000));
    this.participants = new Map(); // sid -> Participant
  }

  info() {
    return new this.rooms.ctx.lk.Room({
      sid: this.sid,
      name: this.name,
      emptyTimeout: 300,
      creationTime: this.createdAt,
      numParticipants: this.participants.size,
      numPublishers: [...this.participants.values()].filter((p) => p.tracks.size > 0).length,
    });
  }

  byIdentity(identity) {
    return [...this.participants.values()].find((p) => p.identity === identity);
  }

  broadcastUpdate(participant) {
    const update = new this.rooms.ctx.lk.ParticipantUpdate({ participants: [participant.info()] });
    for (const other of this.participants.values()) if (other !== participant) other.send('update', update);
  }

  remove(participant, reason, tellClient) {
    if (!this.participants.has(participant.sid)) return;
    this.participants.delete(participant.sid);
    participant.close(reason, tellClient);
    this.rooms.ctx.log(`room=${this.name} identity=${participant.identity}: left (reason ${reason})`);
    if (this.participants.size === 0) {
      this.rooms.forget(this);
      return;
    }
    const info = participant.info();
    info.disconnectReason = reason;
    const update = new this.rooms.ctx.lk.ParticipantUpdate({ participants: [info] });
    for (const other of this.participants.values()) {
      other.send('update', update);
      for (const sid of participant.tracks.keys()) other.enqueue(() => other.unsubscribe(sid));
    }
  }
}

export class Rooms {
  // ctx: { lk: @livekit/protocol, werift, host: ICE address, log }
  constructor(ctx) {
    this.ctx = ctx;
    this.rooms = new Map();
  }

  get(name) {
    return this.rooms.get(name);
  }

  forget(room) {
    if (this.rooms.get(room.name) === room) this.rooms.delete(room.name);
  }

  join(grant, socket) {
    const { lk } = this.ctx;
    const previous = this.rooms.get(grant.room)?.byIdentity(grant.identity);
    if (previous) previous.room.remove(previous, lk.DisconnectReason.DUPLICATE_IDENTITY, true);
    let room = this.rooms.get(grant.room);
    if (!room) {
      room = new Room(grant.room, this);
      this.rooms.set(room.name, room);
    }
    const participant = new Participant(room, grant, socket, this.ctx);
    const others = [...room.participants.values()];
    room.participants.set(participant.sid, participant);
    socket.on('message', (data) => participant.onMessage(data));
    socket.on('close', () => {
      if (!participant.closed) room.remove(participant, lk.DisconnectReason.CLIENT_INITIATED, false);
    });
    participant.send(
      'join',
      new lk.JoinResponse({
        room: room.info(),
        participant: participant.info(),
        otherParticipants: others.map((other) => other.info()),
        serverVersion: '1.9.0',
        serverInfo: new lk.ServerInfo({ edition: lk.ServerInfo_Edition.Standard, version: '1.9.0', protocol: 16, nodeId: 'orvel-test' }),
        subscriberPrimary: false,
        pingInterval: 5,
        pingTimeout: 15,
      }),
    );
    participant.log('joined');
    room.broadcastUpdate(participant);
    for (const other of others) {
      for (const published of other.tracks.values()) participant.enqueue(() => participant.subscribe(other, published));
    }
    return participant;
  }

  deleteRoom(name) {
    const room = this.rooms.get(name);
    if (!room) return false;
    // Everyone leaves at once: no one hears of the others leaving first.
    this.rooms.delete(name);
    const everyone = [...room.participants.values()];
    room.participants.clear();
    for (const participant of everyone) participant.close(this.ctx.lk.DisconnectReason.ROOM_DELETED, true);
    this.ctx.log(`room=${name}: deleted with ${everyone.length} participants`);
    return true;
  }

  removeParticipant(name, identity) {
    const room = this.rooms.get(name);
    const participant = room?.byIdentity(identity);
    if (!participant) return false;
    room.remove(participant, this.ctx.lk.DisconnectReason.PARTICIPANT_REMOVED, true);
    return true;
  }

  mutePublishedTrack(name, identity, trackSid, muted) {
    const participant = this.rooms.get(name)?.byIdentity(identity);
    if (!participant || !participant.tracks.has(trackSid)) return null;
    participant.send('mute', new this.ctx.lk.MuteTrackRequest({ sid: trackSid, muted }));
    participant.enqueue(() => participant.setMuted(trackSid, muted));
    return participant.tracks.get(trackSid).info;
  }
}
