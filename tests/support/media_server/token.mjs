// Access tokens: HS256 JSON web tokens whose issuer is the API key, signed with its secret.
import { createHmac, timingSafeEqual } from 'node:crypto';

export class TokenError extends Error {}

const decodePart = (part) => {
  try {
    return JSON.parse(Buffer.from(part, 'base64url').toString('utf8'));
  } catch {
    throw new TokenError('malformed token');
  }
};

const encodePart = (value) => Buffer.from(JSON.stringify(value)).toString('base64url');

export function signToken(claims, secret) {
  const body = `${encodePart({ alg: 'HS256', typ: 'JWT' })}.${encodePart(claims)}`;
  return `${body}.${createHmac('sha256', secret).update(body).digest('base64url')}`;
}

// The claims of a valid token; throws TokenError otherwise. `now` is in seconds.
export function verifyToken(token, apiKey, secret, now = Math.floor(Date.now() / 1000)) {
  if (typeof token !== 'string' || token.length === 0) throw new TokenError('no access token');
  const parts = token.split('.');
  if (parts.length !== 3) throw new TokenError('malformed token');
  const header = decodePart(parts[0]);
  if (header.alg !== 'HS256') throw new TokenError('unsupported token algorithm');
  const expected = createHmac('sha256', secret).update(`${parts[0]}.${parts[1]}`).digest();
  const given = Buffer.from(parts[2], 'base64url');
  if (given.length !== expected.length || !timingSafeEqual(given, expected)) {
    throw new TokenError('invalid token signature');
  }
  const claims = decodePart(parts[1]);
  if (claims.iss !== apiKey) throw new TokenError('unknown API key');
  if (typeof claims.exp !== 'number' || claims.exp <= now) throw new TokenError('token expired');
  if (typeof claims.nbf === 'number' && claims.nbf > now + 5) throw new TokenError('token not yet valid');
  if (typeof claims.video !== 'object' || claims.video === null) throw new TokenError('token has no video grant');
  return claims;
}

// The grant to join a room: the room's name and the participant's identity.
export function joinGrant(claims) {
  const video = claims.video;
  if (video.roomJoin !== true) throw new TokenError('token does not grant joining a room');
  if (typeof video.room !== 'string' || video.room.length === 0) throw new TokenError('token names no room');
  if (typeof claims.sub !== 'string' || claims.sub.length === 0) throw new TokenError('token names no identity');
  return {
    room: video.room,
    identity: claims.sub,
    name: typeof claims.name === 'string' ? claims.name : '',
    metadata: typeof claims.metadata === 'string' ? claims.metadata : '',
    canPublish: video.canPublish !== false,
    canSubscribe: video.canSubscribe !== false,
    canPublishData: video.canPublishData !== false,
  };
}
