#pragma once
/// The move shared by the final car and the battery toys: a gathered thing, standing at the batteries'
/// start spot, goes into a socket. It is put under the socket's parent (keeping where it stands) and
/// turned as the socket, then jumps to the socket over 1 s of game time; on arrival it takes the
/// socket's scale and plays the particle effect of its first child, if that has one.
namespace sinkhole {

class GameObject;

/// Reparents `battery` under the parent of `socket`, keeping its world position, and gives it the
/// socket's world rotation.
void PlaceForJump(GameObject& battery, GameObject& socket);
/// Starts the linear jump (one arc of `height` world units, 1 s) of `battery`'s local position to
/// `socket`'s, and shows the battery, which was hidden while it waited in the collector's list.
void JumpIntoSocket(GameObject& battery, GameObject& socket, float height);

} // namespace sinkhole
