-- The program's account: it may call the member procedures (db/procedures.sql)
-- and nothing else; no table of the member database can be read or written with it.
-- Run with @app_user, @app_host and @app_password set, after db/procedures.sql.
SET @create = CONCAT('CREATE USER IF NOT EXISTS ', QUOTE(@app_user), '@', QUOTE(@app_host),
                     ' IDENTIFIED BY ', QUOTE(@app_password));
PREPARE s FROM @create; EXECUTE s; DEALLOCATE PREPARE s;

SET @grantee = CONCAT(QUOTE(@app_user), '@', QUOTE(@app_host));
-- Rights left from an older grant (the direct statements) go first.
SET @revoke = CONCAT('REVOKE ALL PRIVILEGES, GRANT OPTION FROM ', @grantee);
PREPARE s FROM @revoke; EXECUTE s; DEALLOCATE PREPARE s;

SET @g = CONCAT('GRANT EXECUTE ON PROCEDURE CustomerDB.vt_sign_in TO ', @grantee);
PREPARE s FROM @g; EXECUTE s; DEALLOCATE PREPARE s;
SET @g = CONCAT('GRANT EXECUTE ON PROCEDURE CustomerDB.vt_user_id_taken TO ', @grantee);
PREPARE s FROM @g; EXECUTE s; DEALLOCATE PREPARE s;
SET @g = CONCAT('GRANT EXECUTE ON PROCEDURE CustomerDB.vt_phone_registered TO ', @grantee);
PREPARE s FROM @g; EXECUTE s; DEALLOCATE PREPARE s;
SET @g = CONCAT('GRANT EXECUTE ON PROCEDURE CustomerDB.vt_sign_up TO ', @grantee);
PREPARE s FROM @g; EXECUTE s; DEALLOCATE PREPARE s;
SET @g = CONCAT('GRANT EXECUTE ON PROCEDURE CustomerDB.vt_find_user_id TO ', @grantee);
PREPARE s FROM @g; EXECUTE s; DEALLOCATE PREPARE s;
SET @g = CONCAT('GRANT EXECUTE ON PROCEDURE CustomerDB.vt_issue_temporary_password TO ', @grantee);
PREPARE s FROM @g; EXECUTE s; DEALLOCATE PREPARE s;
SET @g = CONCAT('GRANT EXECUTE ON PROCEDURE CustomerDB.vt_change_password TO ', @grantee);
PREPARE s FROM @g; EXECUTE s; DEALLOCATE PREPARE s;
SET @g = CONCAT('GRANT EXECUTE ON PROCEDURE CustomerDB.vt_claim_code_request TO ', @grantee);
PREPARE s FROM @g; EXECUTE s; DEALLOCATE PREPARE s;
