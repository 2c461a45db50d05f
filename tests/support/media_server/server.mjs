// A media server for tests that speaks the LiveKit signalling protocol (WebSocket on /rtc, two peer
// connections per participant) and forwards RTP between the participants of a room; rooms are
// administered over the RoomService calls of its HTTP API. Prints "ready ws://<host>:<port>" on
// stdout once it listens; logs go to stderr.
//
//   node server.mjs [--modules DIR] [--host 127.0.0.2] [--port 0] [--key KEY] [--secret SECRET]
//
// DIR holds werift, @livekit/protocol and ws (else the first folder of NODE_PATH). The API key and
// secret may come from ORVEL_MEDIA_API_KEY and ORVEL_MEDIA_API_SECRET instead.
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { Rooms } from './room.mjs';
import { TokenError, joinGrant, verifyToken } from './token.mjs';

const log = (text) => process.stderr.write(`media-server: ${text}\n`);
const fail = (text) => {
  log(text);
  process.exit(2);
};

let options;
try {
  options = parseArgs({
    options: {
      modules: { type: 'string' },
      host: { type: 'string', default: '127.0.0.2' },
      port: { type: 'string', default: '0' },
      key: { type: 'string' },
      secret: { type: 'string' },
    },
  }).values;
} catch (error) {
  fail(error.message);
}
const modules = options.modules ?? (process.env.NODE_PATH ?? '').split(':').find((dir) => dir.length > 0);
if (!modules) fail('no node_modules folder: give --modules or NODE_PATH');
const apiKey = options.key ?? process.env.ORVEL_MEDIA_API_KEY;
const apiSecret = options.secret ?? process.env.ORVEL_MEDIA_API_SECRET;
if (!apiKey || !apiSecret) fail('no API key and secret: give --key and --secret');
const port = Number(options.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) fail(`bad port ${options.port}`);

const load = createRequire(join(modules, 'loader.cjs'));
let werift, lk, ws;
try {
  werift = load('werift');
  lk = load('@livekit/protocol');
  ws = load('ws');
} catch (error) {
  fail(`cannot load the packages from ${modules}: ${error.message}`);
}

const rooms = new Rooms({ lk, werift, host: options.host, log });

const bearer = (request) => {
  const header = request.headers.authorization ?? '';
  return header.startsWith('Bearer ') ? header.slice(7) : '';
};

const reply = (response, status, body, type = 'text/plain') => {
  response.writeHead(status, { 'content-type': type });
  response.end(body);
};

// The claims of the request's token, or null once the request was refused.
const authorise = (request, response, url) => {
  try {
    return verifyToken(bearer(request) || url.searchParams.get('access_token') || '', apiKey, apiSecret);
  } catch (error) {
    if (!(error instanceof TokenError)) throw error;
    reply(response, 401, error.message);
    return null;
  }
};

const twirpError = (response, status, code, msg) => reply(response, status, JSON.stringify({ code, msg }), 'application/json');

// RoomService: DeleteRoom (roomCreate), RemoveParticipant, MutePublishedTrack and ListParticipants
// (roomAdmin for the named room).
const roomService = async (method, request, response, claims) => {
  let body = '';
  for await (const chunk of request) body += chunk;
  let args;
  try {
    args = JSON.parse(body || '{}');
  } catch {
    return twirpError(response, 400, 'malformed', 'body is not JSON');
  }
  const room = typeof args.room === 'string' ? args.room : '';
  const video = claims.video;
  const admin = video.roomAdmin === true && video.room === room;
  if (method === 'DeleteRoom') {
    if (video.roomCreate !== true) return twirpError(response, 401, 'unauthenticated', 'token does not grant roomCreate');
    if (!rooms.deleteRoom(room)) log(`room=${room}: delete asked for a room that does not exist`);
    return reply(response, 200, '{}', 'application/json');
  }
  if (!admin) return twirpError(response, 401, 'unauthenticated', 'token does not grant roomAdmin for the room');
  if (method === 'RemoveParticipant') {
    if (!rooms.removeParticipant(room, args.identity)) return twirpError(response, 404, 'not_found', 'participant not found');
    return reply(response, 200, '{}', 'application/json');
  }
  if (method === 'MutePublishedTrack') {
    const track = rooms.mutePublishedTrack(room, args.identity, args.track_sid ?? args.trackSid, args.muted === true);
    if (!track) return twirpError(response, 404, 'not_found', 'track not found');
    return reply(response, 200, JSON.stringify({ track: track.toJson() }), 'application/json');
  }
  if (method === 'ListParticipants') {
    const participants = [...(rooms.get(room)?.participants.values() ?? [])].map((p) => p.info().toJson());
    return reply(response, 200, JSON.stringify({ participants }), 'application/json');
  }
  return twirpError(response, 404, 'bad_route', `no method ${method}`);
};

const http = createServer((request, response) => {
  const url = new URL(request.url, 'http://server');
  if (url.pathname.startsWith('/rtc/v1')) return reply(response, 404, 'single peer connection is not supported');
  if (url.pathname === '/rtc/validate' || url.pathname === '/rtc/validate/') {
    const claims = authorise(request, response, url);
    if (!claims) return undefined;
    try {
      joinGrant(claims);
    } catch (error) {
      return reply(response, 401, error.message);
    }
    return reply(response, 200, 'success');
  }
  const twirp = url.pathname.match(/^\/twirp\/livekit\.RoomService\/(\w+)$/);
  if (twirp && request.method === 'POST') {
    const claims = authorise(request, response, url);
    if (!claims) return undefined;
    roomService(twirp[1], request, response, claims).catch((error) => {
      log(`room service: ${error.message}`);
      if (!response.headersSent) twirpError(response, 500, 'internal', 'internal error');
    });
    return undefined;
  }
  return reply(response, 404, 'not found');
});

const sockets = new ws.WebSocketServer({ noServer: true });
http.on('upgrade', (request, socket, head) => {
  const url = new URL(request.url, 'http://server');
  const refuse = (status, text) => {
    log(`refused a connection: ${text}`);
    socket.end(`HTTP/1.1 ${status} ${status === 401 ? 'Unauthorized' : 'Not Found'}\r\nContent-Type: text/plain\r\nContent-Length: ${Buffer.byteLength(text)}\r\nConnection: close\r\n\r\n${text}`);
  };
  if (url.pathname !== '/rtc' && url.pathname !== '/rtc/') return refuse(404, 'not found');
  let grant;
  try {
    grant = joinGrant(verifyToken(bearer(request) || url.searchParams.get('access_token') || '', apiKey, apiSecret));
  } catch (error) {
    if (!(error instanceof TokenError)) throw error;
    return refuse(401, error.message);
  }
  sockets.handleUpgrade(request, socket, head, (connection) => {
    if (url.searchParams.get('reconnect') === '1') {
      // No session is kept across connections: the client joins anew.
      const leave = new lk.LeaveRequest({ canReconnect: true, action: lk.LeaveRequest_Action.RECONNECT });
      connection.send(new lk.SignalResponse({ message: { case: 'leave', value: leave } }).toBinary());
      connection.close(1000);
      return;
    }
    rooms.join(grant, connection);
  });
  return undefined;
});

http.on('error', (error) => fail(`cannot listen on ${options.host}:${port}: ${error.message}`));
http.listen(port, options.host, () => {
  const address = http.address();
  log(`listening on ${address.address}:${address.port}`);
  process.stdout.write(`ready ws://${address.address}:${address.port}\n`);
});
process.on('SIGTERM', () => process.exit(0));
process.on('SIGINT', () => process.exit(0));
